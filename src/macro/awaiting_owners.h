// Settings of editor variables whose owners are not built yet. The variables store
// and return them here until then; each group moves into its owner's state record
// when the owner is built, and the variable table then points there.
#pragma once
#include <string>

struct AbbreviationSettings {
    bool abbell = false;   // $abbell: an expansion beeps
    bool abcap = false;    // $abcap: kept for macros
    bool abquick = false;  // $abquick: expand as soon as the typed word matches
};
