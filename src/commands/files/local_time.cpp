// The local date and time as text.
#include "commands/files/local_time.h"

#include <array>
#include <cstdio>

namespace {

// Both tables are indexed directly by tm fields, tm_wday from Sunday as 0 and tm_mon from January
// as 0, so their order must stay.
constexpr std::array<const char*, 7> day_names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string local_time_text(const std::tm& t) {
    const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? day_names[t.tm_wday] : "???";
    const char* month = t.tm_mon >= 0 && t.tm_mon < 12 ? month_names[t.tm_mon] : "???";
    char text[64];
    // tm_year counts from 1900, so 126 prints as 2026.
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d", day, month, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec, t.tm_year + 1900);
    return text;
}

std::string current_time_text() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r returns null when the time cannot be converted, and then local must not be
    // formatted.
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) return {};
    return local_time_text(local);
}
