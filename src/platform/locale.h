// What the program takes from the system at start-up: the user's decimal separator and its own folder.
#pragma once

#include "base/file_path.h"

#include "base/numbers.h"

namespace morvaine {

// The user's decimal separator from the locale settings; '.' when the locale gives none.
NumberFormat userNumberFormat();

// The folder that holds the running executable (presets live in "Presets" beside it).
FilePath programFolder();

}  // namespace morvaine
