/*
 * Renders the sound of one layer key to a WAV file, to the wave device or to both. The command's
 * setup binds the options to a shared argument struct, and the callback hands it to Run. Run goes
 * from layer file to layer, from there to the key's sample, and then to a rendition at the key's
 * pitch. Each step needs the result of the one before, so the first that fails prints its reason
 * or relies on the loader's, and returns kFailure.
 */
#include "cli/audition_layer.h"

#include "cli/command.h"
#include "cli/play_document.h"

#include "engine/bank_loader.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/layer_rendition.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"

#include <iostream>
#include <memory>

namespace hx::cli {
namespace {

struct AuditionArgs {
    std::string file;
    std::string layer;
    int key = 0;
    std::string out;
    bool play = false;
};

int Run(const AuditionArgs& a) {
    auto doc = LoadLayerFile(a.file);
    if (!doc) return kFailure;
    CLayer* layer = doc->FindLayer(a.layer, false);
    if (!layer) {
        std::cerr << "harmolith: " << a.file << " has no layer named \"" << a.layer << "\"\n";
        return kFailure;
    }
    // A key can lack a sample, and a sample can lack its audio document; both end here as the same
    // message, before the audio is dereferenced below.
    CSample* sample = doc->GetSample(layer, a.key);
    if (!sample || !sample->GetDocument()) {
        std::cerr << "harmolith: no sample sounds on key " << a.key << " of layer \"" << a.layer
                  << "\"\n";
        return kFailure;
    }
    const CSampleDoc& audio = *sample->GetDocument();
    const double ratio = RenditionRatio(a.key, layer->transpose, audio.pitch);
    std::unique_ptr<CSampleDoc> rendition = MakeRendition(audio, ratio);
    if (!rendition) {
        std::cerr << "harmolith: the sample on key " << a.key << " (" << sample->path
                  << ") has too little audio to play\n";
        return kFailure;
    }
    // The file is written before playback, so a failed write ends the command without a sound.
    if (!a.out.empty() && !rendition->WriteWav(a.out)) return kFailure;
    return a.play ? PlayDocument(*rendition, false, rendition->HasLoop(), "") : kSuccess;
}

} // namespace

void AddAuditionLayerCommand(CLI::App& audition) {
    CLI::App* cmd = audition.add_subcommand(
        "layer", "The sound of one key of a layer, as the layer window plays it");
    // The parser keeps references to these fields after this function returns; the callback's copy
    // of the pointer keeps them alive.
    auto a = std::make_shared<AuditionArgs>();
    cmd->add_option("FILE", a->file, "Layer file (.lay)")->required();
    cmd->add_option("--layer", a->layer, "The layer's name")->required();
    cmd->add_option("--key", a->key, "MIDI key, 0 to 127")->required()->check(CLI::Range(0, 127));
    cmd->add_option("-o,--output", a->out, "Write the sound as a mono 16-bit WAV file");
    cmd->add_flag("--play", a->play, "Play it (a loop repeats until Ctrl-C)");
    cmd->callback([a] {
        if (a->out.empty() && !a->play) UsageError("audition layer needs -o OUT.wav or --play");
        Finish(Run(*a));
    });
}

} // namespace hx::cli
