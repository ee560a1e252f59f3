// harmolith audition patch FILE.pat --program N --key K [--velocity V] [--layer-file FILE.lay]
// [-o OUT.wav] [--play]: the patch window's Play without a window. It mixes the buffer
// Play mixes (150,000 mono samples at 44,100 Hz) and writes it as a 16-bit WAV file, plays
// it through the wave device, or both. The layer file defaults to the one a patch window
// loads, Hx.lay in the program folder.
#include "cli/audition_layer.h"
#include "cli/command.h"
#include "cli/terminal.h"

#include "audio/wave_device.h"
#include "objects/layer_doc.h"
#include "objects/music.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/wav_file.h"
#include "platform/profile.h"
#include "platform/prompts.h"
#include "platform/system.h"
#include "sampleops/audition.h"

#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>

namespace hx::cli {
namespace {

// Serves both as the value for a missing setting and as the replacement for one out of range.
constexpr int64_t kDefaultMinLoop = 300;

struct PatchArgs {
    std::string file;
    int program = 0;
    int key = 60;
    int velocity = 100;
    std::string layerFile;
    std::string output;
    bool play = false;
};

// Reads the setting as 64 bits so that the range can be tested before narrowing. For example, -1
// and 4294967296 both give 300, while 0 and 4294967295 are kept as they are.
uint32_t MinimumLoop() {
    int64_t v = Profile("Hxed").GetInt("General", "MinLoopPlay", kDefaultMinLoop);
    return v < 0 || v > int64_t(UINT32_MAX) ? uint32_t(kDefaultMinLoop) : uint32_t(v);
}

bool WriteAudition(const std::string& path, const std::vector<int16_t>& buffer, int key) {
    WavMarkers markers;
    markers.playStart = 0;
    // The buffer is mono, so its element count is also its frame count, and the play range and the
    // view both cover the whole note. No loop is set here.
    markers.playLength = uint32_t(buffer.size());
    markers.viewLength = uint32_t(buffer.size());
    // The pitch stored is that of the key asked for, because the mix already sounds at that key.
    markers.pitch = KeyToFrequency(key);
    int code = 0;
    WavWriteError e = WriteWavFile(path, 1, kAuditionRate, markers, buffer.data(),
                                   uint32_t(buffer.size()), &code);
    if (e == WavWriteError::none) return true;
    // Open and write failures get fixed texts; for the remaining errors the code filled in by
    // WriteWavFile is turned into the system's own text.
    std::string why = e == WavWriteError::open    ? "cannot create the file"
                      : e == WavWriteError::write ? "cannot write the file"
                                                  : std::strerror(code);
    UserPrompts().Show("Could not write " + path + ": " + why, Icon::Exclamation);
    return false;
}

// Plays the buffer once and blocks until the device is idle or Ctrl-C arrives. The interrupt
// handler is installed before the device opens, so an interrupt during opening is already noted
// when the loop first tests for it.
int Play(const std::vector<int16_t>& buffer) {
    SetWaveMinimumLoop(MinimumLoop());
    InstallInterruptHandler();
    if (!OpenWaveDevice(false, kAuditionRate)) return kFailure;
    if (!QueueWaveBuffer(buffer.data(), uint32_t(buffer.size()), false)) {
        // The device is open by now, so this early return has to close it as well.
        CloseWaveDevice();
        return kFailure;
    }
    bool finished = false;
    // Waiting in slices of 100 ms lets the loop look for an interrupt about ten times a second,
    // where one long wait would hide it until the note ended.
    while (!Interrupted() && !finished)
        finished = WaitWaveDeviceIdle(std::chrono::milliseconds(100));
    StopPlayback();
    CloseWaveDevice();
    // The status follows the last wait, not the interrupt flag: if Ctrl-C arrives during the wait
    // that reports the device idle, the result is still success.
    return finished ? kSuccess : InterruptedStatus();
}

int AuditionPatch(const PatchArgs& a) {
    if (a.output.empty() && !a.play) UsageError("give -o OUT.wav, --play or both");
    CPatchDoc patches;
    if (!patches.OpenDocument(a.file)) return kFailure;
    CPatch* patch = patches.GetPatch(a.program, false);
    if (!patch) {
        UserPrompts().Show("There is no patch " + std::to_string(a.program) + " in " + a.file,
                           Icon::Exclamation);
        return kFailure;
    }
    // An explicit layer file is used as given; only the default is looked up in the program
    // folder, whatever the current directory is.
    std::string layerPath = a.layerFile.empty() ? JoinPath(ProgramFolder(), "Hx.lay") : a.layerFile;
    std::unique_ptr<CLayerDoc> layers = LoadAuditionLayers(layerPath);
    CAuditionMix mix;
    std::vector<int16_t> buffer = mix.Mix(*patch, *layers, a.key, a.velocity);
    // The mix is a separate vector, so the layers' cache can be dropped before the buffer is
    // written or played.
    layers->ClearCache();
    // Saving comes first: with both outputs asked for, a failed write returns before the device is
    // opened.
    if (!a.output.empty() && !WriteAudition(a.output, buffer, a.key)) return kFailure;
    if (!a.output.empty() && StderrIsTerminal()) std::cerr << "Wrote " << a.output << '\n';
    return a.play ? Play(buffer) : kSuccess;
}

void Setup(CLI::App& app) {
    CLI::App* audition =
        app.add_subcommand("audition", "Hear one note of a patch as the editor's Play does");
    audition->require_subcommand(1);
    CLI::App* patch = audition->add_subcommand(
        "patch", "Mix every layer of a patch at one key and velocity (150,000 samples, 44,100 Hz)");
    // Shared with the callback, because the options write into these fields during parsing, after
    // Setup has returned.
    auto args = std::make_shared<PatchArgs>();
    patch->add_option("FILE", args->file, "Patch file (.pat)")->required();
    patch->add_option("--program", args->program, "Patch (program) number")
        ->required()
        ->check(CLI::Range(0, 65535));
    patch->add_option("--key", args->key, "MIDI key of the note, 1 to 127")
        ->required()
        ->check(CLI::Range(1, 127));
    patch->add_option("--velocity", args->velocity, "Note velocity, 1 to 127")
        ->check(CLI::Range(1, 127))
        ->capture_default_str();
    patch->add_option("--layer-file", args->layerFile,
                      "Layer file (default: Hx.lay in the program folder)");
    patch->add_option("-o,--output", args->output, "Write the note as a mono 16-bit WAV file");
    patch->add_flag("--play", args->play, "Play the note through the sound card");
    patch->callback([args] { Finish(AuditionPatch(*args)); });
    // Hangs "layer" beside "patch" under the same parent, where require_subcommand(1) accepts one
    // of the two per call.
    AddAuditionLayerCommand(*audition);
}

Registrar reg("audition", 55, &Setup);

} // namespace
} // namespace hx::cli
