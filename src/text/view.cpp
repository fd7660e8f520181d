// Views: attaching a view to a buffer and detaching it again.
#include "text/view.h"

void view_attach(View* view, Buffer* buffer) {
    view->buffer = buffer;
    view->next_view = nullptr;
    if (!buffer) return;
    view->next_view = buffer->views;
    buffer->views = view;
    ++buffer->view_count;
}

void view_detach(View* view) {
    Buffer* bp = view->buffer;
    if (!bp) return;
    view->buffer = nullptr;
    // link holds the address of the pointer that leads to the current view, first buffer->views
    // and then a next_view, so unlinking the head of the list needs no case of its own.
    for (View** link = &bp->views; *link; link = &(*link)->next_view) {
        if (*link == view) {
            *link = view->next_view;
            break;
        }
    }
    view->next_view = nullptr;
    // With two views, the first detach leaves 1 and returns with nothing saved; the second reaches
    // 0 and copies the positions, which the unlinking above left untouched.
    if (--bp->view_count > 0) return;
    bp->view_count = 0;
    bp->dot_line = view->dot_line;
    bp->dot_offset = view->dot_offset;
    bp->mark_line = view->mark_line;
    bp->mark_offset = view->mark_offset;
    bp->first_column = view->first_column;
}

void views_start_at(Buffer* buffer, Line* line, Line* marks_at) {
    for_each_view(buffer, [line, marks_at](View* v) {
        v->top_line = line;
        v->dot_line = line;
        v->dot_offset = 0;
        v->mark_line.fill(marks_at);
        v->mark_offset.fill(0);
        v->flags |= WIN_REDRAW | WIN_MODELINE;
    });
}
