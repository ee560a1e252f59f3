// The "audition" command, holding only its "layer" subcommand for now.
#include "cli/audition_layer.h"
#include "cli/command.h"

namespace hx::cli {
namespace {

void Setup(CLI::App& app) {
    CLI::App* audition = app.add_subcommand("audition", "Hear what the editor's windows play");
    audition->require_subcommand(1);
    AddAuditionLayerCommand(*audition);
}

Registrar reg("audition", 45, &Setup);

} // namespace
} // namespace hx::cli
