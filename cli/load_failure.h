// A failed load always names its file: the readers' own messages often do not ("Unexpected
// file format.") and some faults have none.
#pragma once

#include <string>

namespace hx::cli {

// Unless a message printed already named path, prints "harmolith: PATH: could not be
// loaded". Returns the failure exit status.
int LoadFailed(const std::string& path);

} // namespace hx::cli
