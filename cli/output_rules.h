// The rules every writing subcommand follows for its output path, so that no write
// destroys what the user did not ask to replace.
#pragma once

#include <initializer_list>
#include <string>

namespace hx::cli {

// False, after a message on stderr, when output is the same file as one of the inputs
// (the same device and inode, through any link): refused whatever the flags.
bool OutputIsNoInput(const std::string& output, std::initializer_list<std::string> inputs);

// False, after a message on stderr, when output exists and replace is not set. "-" (the
// standard output) never exists.
bool OutputMayBeWritten(const std::string& output, bool replace);

} // namespace hx::cli
