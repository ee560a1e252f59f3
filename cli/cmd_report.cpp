// harmolith report patches FILE.pat [-o OUT] and harmolith report samples FILE.lay
// [--layer NAME] [-o OUT]: the editor's patch report and samples report, byte for byte the
// text of its PATCHES.TXT and SAMPLES.TXT (CR LF line ends), on stdout or into OUT.
#include "cli/command.h"

#include "engine/bank_loader.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch_doc.h"
#include "objects/reports.h"
#include "sampleops/pitch_text.h"

#include <iostream>
#include <memory>

namespace hx::cli {
namespace {

// Each subcommand fills its own instance. The patches command registers no --layer, so layer stays
// empty there. An empty out means stdout.
struct ReportArgs {
    std::string file;
    std::string layer;
    std::string out;
};

// Last step of both reports: it runs once the whole text is built, so a load or lookup failure
// leaves no partial output.
int Emit(const std::string& text, const std::string& out) {
    if (out.empty()) {
        // The flush comes before the stream is tested, so a write that fails late, as on a full
        // disk, still gives kFailure.
        std::cout << text << std::flush;
        return std::cout ? kSuccess : kFailure;
    }
    return WriteReportFile(out, out, text) ? kSuccess : kFailure;
}

int RunPatches(const ReportArgs& a) {
    auto doc = LoadPatchFile(a.file);
    if (!doc) return kFailure;
    return Emit(PatchReportText(*doc), a.out);
}

// oneLayer says whether --layer was typed; an empty a.layer cannot, since --layer "" must look for
// a layer of that name and not report every sample.
int RunSamples(const ReportArgs& a, bool oneLayer) {
    auto doc = LoadLayerFile(a.file);
    if (!doc) return kFailure;
    std::vector<ReportSample> samples;
    if (oneLayer) {
        const CLayer* layer = doc->FindLayer(a.layer, false);
        if (!layer) {
            std::cerr << "harmolith: " << a.file << " has no layer named \"" << a.layer << "\"\n";
            return kFailure;
        }
        samples = LayerReportSamples(*layer);
    } else {
        samples = AllReportSamples(*doc);
    }
    return Emit(SamplesReportText(std::move(samples), *doc, &PitchText), a.out);
}

void Setup(CLI::App& app) {
    CLI::App* report = app.add_subcommand("report", "Write the editor's text reports");
    // Exactly one of patches or samples must follow; a bare "report" is a parse error.
    report->require_subcommand(1);

    auto patches = report->add_subcommand(
        "patches", "The patch report (PATCHES.TXT): every patch with its layers, envelopes, "
                   "routings and crossfades");
    // The parser keeps references into this struct and fills it after Setup has returned; the copy
    // of the pointer in the callback keeps it alive until then.
    auto pa = std::make_shared<ReportArgs>();
    patches->add_option("FILE", pa->file, "Patch file (.pat)")->required();
    patches->add_option("-o,--output", pa->out, "Write the report here instead of stdout");
    patches->callback([pa] { Finish(RunPatches(*pa)); });

    auto samples = report->add_subcommand(
        "samples", "The samples report (SAMPLES.TXT): pitch, length, level, attack times, "
                   "peak and loop of each sample");
    auto sa = std::make_shared<ReportArgs>();
    samples->add_option("FILE", sa->file, "Layer file (.lay)")->required();
    CLI::Option* layer =
        samples->add_option("--layer", sa->layer, "Only the samples that this layer maps");
    samples->add_option("-o,--output", sa->out, "Write the report here instead of stdout");
    // The count is read inside the callback because it is known only after parsing.
    samples->callback([sa, layer] { Finish(RunSamples(*sa, layer->count() > 0)); });
}

Registrar reg("report", 40, &Setup);

} // namespace
} // namespace hx::cli
