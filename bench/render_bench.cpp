// Render speed: audio seconds rendered per wall-clock second ("audio_s/s").
//  - BM_RenderDemo/<method>: the demo song through the default bank of the program folder,
//    for linear, bandlimited and drop/hold resampling.
//  - BM_RenderLength/<seconds>/<replay>: a generated song of growing length, dense in
//    events, with the continued replay (1) and with the replay from the first event for
//    every chunk (0): the first keeps its speed, the second slows down as the song grows.
// Without the default bank (a build that has not made it), a small bank is built in code.
#include "engine/render_job.h"
#include "engine/tovo_doc.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "tests/support/midi_builder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <utility>

namespace hx {
namespace {

namespace fs = std::filesystem;

const fs::path& WorkFolder() {
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("harmolith-bench-" + std::to_string(getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

// The default bank, or one built here: a looped saw wave on every key of program 0.
std::pair<std::string, std::string> Bank() {
    const std::string bin = HARMOLITH_BIN_DIR;
    if (fs::exists(bin + "/Hx.pat") && fs::exists(bin + "/Hx.lay"))
        return {bin + "/Hx.pat", bin + "/Hx.lay"};
    const fs::path dir = WorkFolder();
    const std::string pat = (dir / "Hx.pat").string(), lay = (dir / "Hx.lay").string();
    if (!fs::exists(pat)) {
        CSampleDoc wave;
        std::vector<int16_t> audio(44100 * 2);
        for (size_t i = 0; i < audio.size(); ++i)
            audio[i] = int16_t(8000.0 * std::fmod(double(i / 2) * 220.0 / 44100.0, 1.0) - 4000);
        wave.SetAudio(audio, 44100, 44100);
        wave.stereo = true;
        wave.SetPlayRange(0, 44100);
        wave.SetLoop(4410, 44100 - 4410);
        wave.pitch = 220.0;
        wave.WriteNative((dir / "saw.sam").string());
        CLayerDoc layers;
        auto sample = std::make_unique<CSample>();
        sample->path = (dir / "saw.sam").string();
        CSample* s = layers.AddSample("Saw", std::move(sample));
        auto layer = std::make_unique<CLayer>();
        for (int k = 0; k < 128; ++k)
            layer->Map(k, s);
        layers.SetLayer("Saw", std::move(layer));
        layers.SaveFile(lay);
        CPatchDoc patches;
        auto patch = std::make_unique<CPatch>();
        CLayerParams* lp = patch->AddLayer();
        lp->layerName = "Saw";
        lp->envelope.SetReleaseMs(200);
        patches.SetPatch(0, std::move(patch));
        patches.SaveFile(pat);
    }
    return {pat, lay};
}

// A song of the given length: four tracks of chords with controller, program and bend
// changes, on channels shared between the tracks. With sparse, a chord every fourth beat
// over a stream of modulation-wheel changes (sixteen per beat): little to mix and many
// events to replay, so that the replay's share of the cost shows.
std::string LongSong(int seconds, bool sparse = false) {
    const std::string path =
        (WorkFolder() / ("song-" + std::to_string(seconds) + (sparse ? "-sparse" : "") + ".mid"))
            .string();
    if (fs::exists(path)) return path;
    test::MidiBuilder midi(1, 96);
    midi.AddTrack().Tempo(0, 500000).EndOfTrack();
    const int quarters = seconds * 2;
    for (int t = 0; t < 4; ++t) {
        test::TrackBuilder& tr = midi.AddTrack();
        const int ch = t % 2;
        tr.Program(0, ch, t);
        for (int q = 0; q < quarters; ++q) {
            uint32_t gap = q ? 6 : 0; // the rest of the previous quarter
            if (q % 8 == t) tr.Control(std::exchange(gap, 0), ch, 7, 90 + (q * 7) % 37);
            if (q % 16 == 3) tr.Bend(std::exchange(gap, 0), ch, 8192 + ((q * 311) % 2000) - 1000);
            const int root = 48 + (q * 5 + t * 7) % 24;
            if (sparse) {
                if (q % 4 == 0) tr.NoteOn(std::exchange(gap, 0), ch, root, 80);
                for (int i = 0; i < 15; ++i)
                    tr.Control(i ? 6 : gap, ch, 1, (q + i) % 128);
                if (q % 4 == 0) tr.NoteOff(0, ch, root);
                tr.Control(0, ch, 1, 0);
                continue;
            }
            tr.NoteOn(gap, ch, root, 70 + q % 50).NoteOn(0, ch, root + 4, 80);
            tr.NoteOn(0, ch, root + 7, 75);
            tr.NoteOff(90, ch, root).NoteOff(0, ch, root + 4).NoteOff(0, ch, root + 7);
        }
        tr.EndOfTrack();
    }
    std::ofstream(path, std::ios::binary) << midi.Build();
    return path;
}

std::unique_ptr<CTovoDoc> Job(const std::string& song) {
    auto [pat, lay] = Bank();
    auto doc = std::make_unique<CTovoDoc>();
    doc->SetPatchPath(pat);
    doc->SetLayerPath(lay);
    doc->LoadPatchFile();
    doc->LoadLayerFile();
    doc->OnOpenDocument(song);
    doc->SetOutputPath(""); // render only: the file is not what is measured
    doc->Job().showStatistics = false;
    return doc;
}

void Run(benchmark::State& state, CTovoDoc& doc) {
    double audio = 0;
    for (auto _ : state) {
        doc.Go();
        audio += doc.Job().audioSeconds;
    }
    state.counters["audio_s/s"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
    state.counters["audio_s"] = doc.Job().audioSeconds;
}

void BM_RenderDemo(benchmark::State& state) {
    RecordingPrompts quiet;
    ScopedPrompts installed(quiet);
    const std::string bin = HARMOLITH_BIN_DIR;
    const std::string song = fs::exists(bin + "/demo.mid") ? bin + "/demo.mid" : LongSong(60);
    auto doc = Job(song);
    doc->SetResampleMethod(int(state.range(0)));
    Run(state, *doc);
    static const char* names[] = {"linear", "bandlimited", "drop"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_RenderDemo)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderLength(benchmark::State& state) {
    RecordingPrompts quiet;
    ScopedPrompts installed(quiet);
    auto doc = Job(LongSong(int(state.range(0)), true));
    doc->Job().referenceReplay = state.range(1) == 0;
    Run(state, *doc);
    state.SetLabel(state.range(1) ? "continued replay" : "replay from the first event");
}
BENCHMARK(BM_RenderLength)
    ->ArgsProduct({{60, 240, 960}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace hx
