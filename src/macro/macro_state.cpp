// The macro language's state record.
#include "macro/macro_state.h"

MacroState macro_state;
