// Reading a whole file into memory, as every reader of the program's formats does.
#pragma once

#include <string>

namespace hx {

// Reads the file into bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

} // namespace hx
