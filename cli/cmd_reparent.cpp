// harmolith reparent FILE.lay --old-root OLD --new-root NEW [-o OUT] [--yes]: after a bank's
// sample files have moved, every sample path that begins with OLD (case significant) has
// that beginning replaced by NEW. Prints how many paths changed and saves the layer file
// over FILE (or to OUT) through a temporary file. A root that is not an existing folder is
// asked about on stderr and answered No, which changes nothing, unless --yes is given.
#include "cli/command.h"

#include "engine/bank_loader.h"
#include "objects/layer_doc.h"
#include "objects/reparent.h"
#include "platform/prompts.h"

#include <iostream>
#include <memory>

namespace hx::cli {
namespace {

struct ReparentArgs {
    std::string file;
    std::string oldRoot;
    std::string newRoot;
    std::string out;
    bool yes = false;
};

int Run(const ReparentArgs& a) {
    auto doc = LoadLayerFile(a.file);
    if (!doc) return kFailure;
    StderrPrompts questions(a.yes ? StderrPrompts::Policy::Accept : StderrPrompts::Policy::Decline);
    std::optional<ReparentCount> count;
    {
        ScopedPrompts installed(questions);
        count = ReparentAfterQuestions(*doc, a.oldRoot, a.newRoot);
    }
    if (!count) {
        std::cerr << "harmolith: nothing changed (give --yes to go on without the folder)\n";
        return kFailure;
    }
    std::cout << ReparentCountText(*count) << '\n';
    const std::string target = a.out.empty() ? a.file : a.out;
    std::string error;
    if (!doc->SaveFile(target, &error)) {
        std::cerr << "harmolith: cannot save " << target << ": " << error << '\n';
        return kFailure;
    }
    return kSuccess;
}

void Setup(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand(
        "reparent", "Move the sample paths of a layer file to a new root folder");
    auto a = std::make_shared<ReparentArgs>();
    cmd->add_option("FILE", a->file, "Layer file (.lay)")->required();
    cmd->add_option("--old-root", a->oldRoot, "The beginning of the paths to replace")->required();
    cmd->add_option("--new-root", a->newRoot, "What replaces it")->required();
    cmd->add_option("-o,--output", a->out, "Save the layer file here instead of over FILE");
    cmd->add_flag("--yes", a->yes, "Go on when a root is not an existing folder");
    cmd->callback([a] { Finish(Run(*a)); });
}

Registrar reg("reparent", 41, &Setup);

} // namespace
} // namespace hx::cli
