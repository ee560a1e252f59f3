/*
 * Tests an output path against the inputs and against what already exists, without writing
 * anything, so the checks belong before the output is opened.
 */
#include "cli/output_rules.h"

#include "platform/atomic_file.h"

#include <filesystem>
#include <iostream>

namespace hx::cli {

bool OutputIsNoInput(const std::string& output, std::initializer_list<std::string> inputs) {
    for (const std::string& input : inputs) {
        // The standard output and an input left empty name no file to compare.
        if (output == "-" || input.empty() || !SameFile(output, input)) continue;
        std::cerr << "harmolith: " << output << " is the same file as the input " << input
                  << ": choose another output\n";
        return false;
    }
    return true;
}

bool OutputMayBeWritten(const std::string& output, bool replace) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing and needs
    // --replace too.
    if (replace || output == "-" ||
        !std::filesystem::exists(std::filesystem::symlink_status(output, ec)))
        return true;
    std::cerr << "harmolith: " << output
              << " exists: pass --replace to write a new file in its place\n";
    return false;
}

} // namespace hx::cli
