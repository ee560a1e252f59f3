/*
 * Asks the installed prompts, by their concrete type, whether a message has already named the
 * path, and adds the fallback line only when none is known to have.
 */
#include "cli/load_failure.h"

#include "cli/cli_prompts.h"
#include "cli/command.h"
#include "platform/prompts.h"

#include <iostream>

namespace hx::cli {

int LoadFailed(const std::string& path) {
    if (auto* said = dynamic_cast<CliPrompts*>(&UserPrompts())) {
        said->Flush();
        if (!said->SaidAbout(path)) said->Show(path + ": could not be loaded", Icon::Stop);
        return kFailure;
    }
    const auto* printed = dynamic_cast<const StderrPrompts*>(&UserPrompts());
    // Prompts of another kind cannot be asked what they printed, so the line is written
    // regardless.
    if (!printed || !printed->Printed(path))
        std::cerr << "harmolith: " << path << ": could not be loaded\n";
    return kFailure;
}

} // namespace hx::cli
