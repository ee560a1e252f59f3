// No silent failure: a file that does not load ends the command with a message naming it,
// whichever reader refused it and whether or not the reader's own message names it (then
// once only).
#include "cli_run.h"
#include "tests/engine/render_fixture.h"

#include <gtest/gtest.h>

namespace hx {
namespace {

using test::BankBuilder;
using test::CliResult;
using test::ReadFile;
using test::RunCli;
using test::TempFolder;
using test::WriteFile;

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(LoadFailure, EveryFailedLoadNamesItsFile) {
    TempFolder dir;
    BankBuilder bank(dir);
    CSample* s = bank.AddSample("Ramp", BankBuilder::Ramp(200, 1, 3));
    bank.AddLayer("A")->Map(60, s);
    test::FlatVolume(BankBuilder::AddEntry(bank.AddPatch(0), "A"));
    bank.Save();
    CSampleDoc sample;
    sample.SetAudio({1, 2, 3, 4}, 4, 22050);
    ASSERT_TRUE(sample.WriteNative(dir.File("good.sam")));
    ASSERT_TRUE(sample.WriteWav(dir.File("good.wav")));
    // Each file cut short, where its reader has no message of its own or one without a name.
    const std::string lay = dir.File("cut.lay"), pat = dir.File("cut.pat");
    const std::string sam = dir.File("cut.sam"), wav = dir.File("cut.wav");
    const std::string mid = dir.File("cut.mid");
    WriteFile(lay, ReadFile(bank.LayerPath()).substr(0, 20));
    WriteFile(pat, ReadFile(bank.PatchPath()).substr(0, 20));
    WriteFile(sam, ReadFile(dir.File("good.sam")).substr(0, 6));
    WriteFile(wav, ReadFile(dir.File("good.wav")).substr(0, 30));
    WriteFile(mid, "MTh");
    test::MidiBuilder midi = test::Song(1);
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack();
    WriteFile(dir.File("song.mid"), midi.Build());
    const std::string missing = dir.File("missing.sam");
    struct Case {
        std::vector<std::string> args;
        std::string file;
    } cases[] = {
        {{"info", lay}, lay},
        {{"info", pat}, pat},
        {{"info", sam}, sam},
        {{"info", wav}, wav},
        {{"info", missing}, missing},
        {{"sample", "normalize", sam, "-o", dir.File("out.wav")}, sam},
        {{"sample", "swap", wav, "-o", dir.File("out.wav")}, wav},
        {{"render", mid, "--patch", bank.PatchPath(), "--layer", bank.LayerPath(), "-o",
          dir.File("a.wav"), "-q", "--no-profile"},
         mid},
        {{"render", dir.File("song.mid"), "--patch", bank.PatchPath(), "--layer", lay, "-o",
          dir.File("b.wav"), "-q", "--no-profile"},
         lay},
        {{"render", dir.File("song.mid"), "--patch", pat, "--layer", bank.LayerPath(), "-o",
          dir.File("c.wav"), "-q", "--no-profile"},
         pat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.file);
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(Count(r.err, c.file), 1u) << r.err;
    }
}

} // namespace
} // namespace hx
