// The local date and time as text, behind $time.
#pragma once
#include <ctime>
#include <string>

// "Mon Dec 21 03:30:57 2026": Www Mmm dd hh:mm:ss yyyy, English names whatever the
// locale, no line end.
std::string local_time_text(const std::tm& time);
// The text for now; empty when the clock cannot be read.
std::string current_time_text();
