// The services the macro language reaches through pointers; none is built yet.
#include "macro/macro_services.h"

MacroServices macro_services;
