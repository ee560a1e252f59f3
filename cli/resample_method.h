// The resampling method as the command line spells it, the same in `render` and in
// `sample resample`: linear, bandlimited, or drop (also spelled drop-hold).
#pragma once

#include <string>

namespace hx::cli {

// The method's number (0 linear, 1 bandlimited, 2 drop); a usage error naming flag for
// any other word.
int ParseResampleMethod(const std::string& flag, const std::string& text);
// "linear", "bandlimited" or "drop".
const char* ResampleMethodName(int method);

} // namespace hx::cli
