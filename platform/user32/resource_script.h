// Looking things up in the program's embedded resource script.
#pragma once
#include "user32/resources.h"

namespace w32::user {

// The file named by the statement `NAME TYPE "file"` of the script (names
// compare without regard to case; a numeric name is MAKEINTRESOURCE's
// value), or nullptr.
const EmbeddedFile* find_resource_file(const char* name, const char* type);

}  // namespace w32::user
