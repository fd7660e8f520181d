// The bindings every editor starts with (top/default_bindings.h); bindings_reset
// finds their rows by name.
#include "top/default_bindings.h"

const std::array<DefaultBinding, DEFAULT_BINDING_COUNT> default_bindings = default_binding_rows;
