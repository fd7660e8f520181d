// Extended attributes (POSIX ACLs among them) carried from a file to its replacement.
#pragma once
#include <string>

// Makes the extended attributes of the open file `to` those of the file `from`: each
// of from's is set unless to already has the same value, and each of to's that from
// lacks (an ACL inherited from the directory) is removed. False when any of that
// cannot be done; a filesystem without extended attributes has nothing to carry.
bool carry_extended_attributes(const std::string& from, int to);
