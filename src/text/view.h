// Views: the places where a buffer is shown. What the text primitives keep valid when
// they change a buffer lives here, per view: the dot, the marks and the top line, and
// the update flags that tell the display what changed. The display extends the record
// into a window (rows, colours); the text model never looks beyond the view.
#pragma once
#include <array>
#include <cstdint>

#include "text/buffer.h"

// Update flags of a view: set by the text model and the commands, acted on and
// cleared by the display update.
constexpr int WIN_REFRAME = 0x01;  // recompute the top line around the dot
constexpr int WIN_MOVED = 0x02;    // the dot moved to another line
constexpr int WIN_EDITED = 0x04;   // text changed on the dot line only
constexpr int WIN_REDRAW = 0x08;   // rebuild every row
constexpr int WIN_MODELINE = 0x10; // rebuild the mode line
constexpr int WIN_COLOUR = 0x20;   // colours changed

struct View {
    Buffer* buffer = nullptr;        // buffer shown
    View* next_view = nullptr;       // next view of the same buffer (Buffer::views)
    Line* top_line = nullptr;        // line on the first text row
    Line* dot_line = nullptr;
    int32_t dot_offset = 0;
    std::array<Line*, NUM_MARKS> mark_line{};  // nullptr: mark not set
    std::array<int32_t, NUM_MARKS> mark_offset{};
    int flags = 0;                   // WIN_ flags
    int first_column = 0;            // $fcol; saved with dot and marks by the last view
};

// The view, showing no buffer yet, shows buffer from now on: buffer->view_count grows
// and the view joins buffer->views. Its positions are the caller's to set.
void view_attach(View* view, Buffer* buffer);
// The view shows no buffer any more. When it was the buffer's last view, its dot,
// marks and first column are saved in the buffer for the next view to start from.
void view_detach(View* view);

// Every view of the buffer shows it afresh from the line: the top line and the dot
// there, every mark at marks_at (none by default), everything redrawn (its text was
// replaced, or narrowed to start there).
void views_start_at(Buffer* buffer, Line* line, Line* marks_at = nullptr);

// Every view showing the buffer, on whatever screen: the one walk of the text model,
// the file layer and the commands. The function may detach the view it is given.
template <typename F> void for_each_view(Buffer* buffer, F&& fn) {
    for (View* v = buffer->views; v;) {
        View* next = v->next_view;
        fn(v);
        v = next;
    }
}
