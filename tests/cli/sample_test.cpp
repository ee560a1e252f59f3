// harmolith sample OP: the operations on sample files, their options' defaults and range
// messages, and where the result is written.
#include "cli_run.h"
#include "temp_folder.h"

#include "objects/sample_doc.h"
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace hx::test {
namespace {

// The tests share one pattern: Write makes an input file, RunCli runs an operation on it, and Read
// loads the result into a document whose fields are compared. The files live in a temporary folder
// that is new for each test.
class SampleCommand : public ::testing::Test {
protected:
    // Writes a sample file of the given audio (pitch 440, play range and view over all of
    // it, no loop) and returns its path.
    std::string Write(const std::string& name, std::vector<int16_t> audio, bool stereo,
                      uint32_t rate = 44100) {
        CSampleDoc doc;
        doc.stereo = stereo;
        // The frame count has to be taken before the audio is moved away on the next line. Stereo
        // audio is interleaved, so 20 values make 10 frames.
        doc.frames = uint32_t(audio.size() / (stereo ? 2 : 1));
        doc.audio = std::move(audio);
        doc.sampleRate = rate;
        doc.pitch = 440.0;
        doc.playLength = doc.viewLength = doc.frames;
        std::string path = folder_.File(name);
        EXPECT_TRUE(doc.SaveDocument(path));
        return path;
    }
    // Reads a sample file back; fails the test when it cannot be read.
    void Read(const std::string& path, CSampleDoc& doc) {
        // Messages raised while loading go to this recorder. It is declared before the object that
        // installs it, so it is destroyed after it and stays valid for as long as it is installed.
        RecordingPrompts quiet;
        ScopedPrompts installed(quiet);
        // ASSERT_TRUE needs a function returning void, which is why the document comes back
        // through a reference. A failure ends Read itself, not the test that called it.
        ASSERT_TRUE(doc.OpenDocument(path)) << path;
    }
    std::string Out(const std::string& name = "out.wav") { return folder_.File(name); }
    bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    TempFolder folder_;
};

TEST_F(SampleCommand, GainLeftBeginCarriesToTheOtherValuesAsInTheDialog) {
    struct Case {
        std::vector<std::string> options;
        int16_t left, right;
    };
    // Here 6 dB counts as exactly double and -6 dB as half, so 1000 becomes 2000 or 500. A left
    // begin given alone also sets the left end and the right channel; right values given
    // explicitly win over it. With no options the audio is unchanged.
    const Case cases[] = {
        {{"--left-begin", "6"}, 2000, 2000},
        {{"--left-begin", "6", "--right-begin", "-6", "--right-end", "-6"}, 2000, 500},
        {{}, 1000, 1000},
    };
    std::string in = Write("in.wav", std::vector<int16_t>(20, 1000), true);
    for (const Case& c : cases) {
        // The three cases write to the same output file, so --replace is needed from the second
        // one on. The input is not touched, so each case starts from 1000 again.
        std::vector<std::string> args = {"sample", "gain", in, "-o", Out(), "--replace"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        CliResult r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        CSampleDoc doc;
        Read(Out(), doc);
        ASSERT_EQ(doc.audio.size(), 20u);
        EXPECT_EQ(doc.audio[0], c.left);
        EXPECT_EQ(doc.audio[1], c.right);
        // Index 18 is the left value of the last of the 10 frames, so this checks the end gain,
        // while index 0 checks the begin gain.
        EXPECT_EQ(doc.audio[18], c.left);
    }
}

TEST_F(SampleCommand, NormalizeWritesTheFormatOfTheOutputsExtension) {
    std::string in = Write("in.wav", {100, -16128, 5}, false);
    CliResult r = RunCli({"sample", "normalize", in, "-o", Out("out.sam")});
    ASSERT_EQ(r.status, 0) << r.err;
    CSampleDoc doc;
    Read(Out("out.sam"), doc);
    // The loudest value is the negative one, so the peak goes by magnitude. It moves from -16128
    // to -32256, a factor of exactly 2, which takes 100 to 200 and 5 to 10 without rounding.
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{200, -32256, 10}));
}

TEST_F(SampleCommand, InPlaceRewritesTheFileItself) {
    std::string in = Write("in.wav", {1, 2, 3, 4}, true);
    CliResult r = RunCli({"sample", "swap", in, "--in-place"});
    ASSERT_EQ(r.status, 0) << r.err;
    CSampleDoc doc;
    Read(in, doc);
    // The values are interleaved left and right, so swapping the channels exchanges them within
    // each frame: (1, 2) becomes (2, 1).
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{2, 1, 4, 3}));
}

TEST_F(SampleCommand, ChangingOperationsNeedExactlyOneDestination) {
    std::string in = Write("in.wav", {1, 2}, false);
    // In order: no destination, two destinations at once, a destination for an operation that only
    // prints, and no operation at all. Each is a command line error with status 2.
    for (auto args : std::vector<std::vector<std::string>>{
             {"sample", "normalize", in},
             {"sample", "normalize", in, "-o", Out(), "--in-place"},
             {"sample", "pitch", in, "-o", Out()},
             {"sample"}}) {
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args.size() << r.err;
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_FALSE(Exists(Out()));
}

TEST_F(SampleCommand, StereoOperationsRefuseAMonoSample) {
    std::string in = Write("in.wav", {1, 2, 3}, false);
    for (std::string op : {"normalize-lr", "swap", "remix", "mono"}) {
        CliResult r = RunCli({"sample", op, in, "-o", Out()});
        // The command line is in order and the file is what does not fit, hence status 1 and not
        // 2.
        EXPECT_EQ(r.status, 1) << op;
        EXPECT_NE(r.err.find("This function is for stereo samples"), std::string::npos)
            << op << ": " << r.err;
        EXPECT_FALSE(Exists(Out())) << op;
    }
}

TEST_F(SampleCommand, ValuesOutsideTheDialogsRangesGiveItsMessage) {
    struct Case {
        // The first entry is the operation. The test puts the file right after it and the
        // remaining entries behind the output option.
        std::vector<std::string> args; // after FILE
        const char* message;
    };
    // Most numbers lie one step past a limit, such as 97 for a range up to 96 or 3999 for one from
    // 4000. A crossfade without a radius gets the range message too, so leaving it out is not
    // accepted as a default.
    const Case cases[] = {
        {{"remix", "--left-from-left", "97"}, "Please enter an integer between -96 and 96."},
        {{"remix", "--right-from-right", "-97"}, "Please enter an integer between -96 and 96."},
        {{"crossfade-loop"}, "Please enter an integer between 1 and 10000."},
        {{"crossfade-loop", "--radius", "10", "--contour", "1001"},
         "Please enter an integer between 0 and 1000."},
        // Both crossfade values are unsigned fields.
        {{"crossfade-loop", "--radius", "-5"}, "Please enter a positive integer."},
        {{"crossfade-loop", "--radius", "10", "--contour", "x"},
         "Please enter a positive integer."},
        {{"rate", "--rate", "3999"}, "Please enter an integer between 4000 and 96000."},
        {{"resample", "--rate", "96001"}, "Please enter an integer between 4000 and 96000."},
        {{"gain", "--left-begin", "six"}, "Please enter an integer."},
        {{"mono", "--left", "1.5"}, "Please enter an integer."},
        {{"synth", "--frequency", "0"}, "Please enter a number between 1e-06 and 1000000."},
        {{"synth", "--length", "-1"}, "Please enter a positive integer."},
        {{"set-pitch", "--cents", "51"}, "Please enter an integer between -50 and 50."},
        {{"set-pitch", "--octave", "10"}, "Please enter an integer between -1 and 9."},
        {{"set-loop", "--start", "2000"}, "Please enter an integer between 0 and 998."},
    };
    // 2000 interleaved values make 1000 frames, and the highest loop start accepted is 998, two
    // less than that. This is the limit the set-loop case expects in its message.
    std::string in = Write("in.wav", std::vector<int16_t>(2000, 7), true);
    // The crossfade asks for its values only when the sample has a loop.
    std::string looped = Write("looped.wav", std::vector<int16_t>(2000, 7), true);
    {
        CSampleDoc doc;
        Read(looped, doc);
        // The loop runs from frame 500 to 900, inside the 1000 frames. Without it the crossfade
        // cases would stop at the missing loop and never reach the value checks.
        doc.SetLoop(500, 400);
        ASSERT_TRUE(doc.SaveDocument(looped));
    }
    for (const Case& c : cases) {
        const std::string& file = c.args[0] == "crossfade-loop" ? looped : in;
        std::vector<std::string> args = {"sample", c.args[0], file, "-o", Out()};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[0] << ": " << r.err;
        EXPECT_FALSE(Exists(Out())) << c.args[0];
    }
}

TEST_F(SampleCommand, MarkersAreSetAndCleared) {
    std::string in = Write("in.wav", std::vector<int16_t>(1000, 3), false);
    CliResult r =
        RunCli({"sample", "set-loop", in, "--in-place", "--start", "300", "--length", "100"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Both markers are set in place on the same file, so the checks below also show that setting
    // the range keeps the loop set before it.
    r = RunCli({"sample", "set-range", in, "--in-place", "--start", "100", "--length", "500"});
    ASSERT_EQ(r.status, 0) << r.err;
    CSampleDoc doc;
    Read(in, doc);
    EXPECT_EQ(doc.loopStart, 300u);
    EXPECT_EQ(doc.loopLength, 100u);
    EXPECT_EQ(doc.playStart, 100u);
    EXPECT_EQ(doc.playLength, 500u);

    // Truncating keeps the play range, frames 100 to 600, which leaves 500. The loop start counts
    // from the new beginning: 300 - 100 = 200. The result goes to another file, so the input still
    // has its 1000 frames for clear-range below.
    r = RunCli({"sample", "truncate", in, "-o", Out()});
    ASSERT_EQ(r.status, 0) << r.err;
    CSampleDoc cut;
    Read(Out(), cut);
    EXPECT_EQ(cut.frames, 500u);
    EXPECT_EQ(cut.loopStart, 200u);

    r = RunCli({"sample", "clear-loop", Out(), "--in-place"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCli({"sample", "clear-range", in, "--in-place"});
    ASSERT_EQ(r.status, 0) << r.err;
    CSampleDoc cleared, whole;
    Read(Out(), cleared);
    Read(in, whole);
    // A loop length of 0 stands for no loop.
    EXPECT_EQ(cleared.loopLength, 0u);
    EXPECT_EQ(whole.playStart, 0u);
    EXPECT_EQ(whole.playLength, 1000u);
}

TEST_F(SampleCommand, CrossfadeWithoutALoopFails) {
    std::string in = Write("in.wav", std::vector<int16_t>(1000, 3), false);
    // The radius is within its range, so only the missing loop can make this fail. That is a
    // matter of the sample, hence status 1.
    CliResult r = RunCli({"sample", "crossfade-loop", in, "-o", Out(), "--radius", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No loop has been set"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(Out()));
}

// A sine with a period of exactly 100 frames, which is 441 Hz at the 44100 Hz that Write uses by
// default. Taking i % 100 makes all periods identical to the last bit, so no rounding drifts in
// over the length.
std::vector<int16_t> Sine441(size_t frames) {
    std::vector<int16_t> v(frames);
    for (size_t i = 0; i < frames; ++i) {
        v[i] = int16_t(std::lround(20000.0 * std::sin(6.283185307179586 * double(i % 100) / 100)));
    }
    return v;
}

TEST_F(SampleCommand, GuessPitchPrintsTheQuestionAndStoresTheEstimateWithApply) {
    std::string in = Write("in.wav", Sine441(5000), false);
    // 441 Hz lies 1200 * log2(441 / 440) = 3.93 cents above A 4.
    const std::string question =
        "The estimated pitch is A 4 +3.93 (441.00 Hz).  Change to this value?\n";
    // Without --apply the command only prints, so it needs no destination.
    CliResult r = RunCli({"sample", "guess-pitch", in, "--length", "200"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, question);

    r = RunCli({"sample", "guess-pitch", in, "--length", "200", "--apply", "--in-place"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, question);
    CSampleDoc doc;
    Read(in, doc);
    // An exact comparison works because the period is a whole number of frames: 44100 / 100 = 441.
    EXPECT_EQ(doc.pitch, 441.0);

    // No length is given here, and the 4000 frames after the start are too few for the default
    // selection.
    r = RunCli({"sample", "guess-pitch", in, "--start", "1000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The selection range is too close to the end of the sample"),
              std::string::npos)
        << r.err;
}

TEST_F(SampleCommand, SetPitchAndPitchText) {
    std::string in = Write("in.wav", {0, 0}, false);
    CliResult r = RunCli({"sample", "pitch", in});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "A 4 +0.00\n");
    r = RunCli({"sample", "set-pitch", in, "--in-place", "--note", "C", "--octave", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCli({"sample", "pitch", in});
    EXPECT_EQ(r.out, "C 5 +0.00\n");
    CSampleDoc doc;
    Read(in, doc);
    // Octave numbers change at C, so C 5 is three semitones above A 4, about 523.25 Hz. The
    // comparison allows for the last bits of the power function.
    EXPECT_DOUBLE_EQ(doc.pitch, 440.0 * std::pow(2.0, 3.0 / 12));
}

TEST_F(SampleCommand, RateResampleAndSynthesize) {
    std::string in = Write("in.wav", std::vector<int16_t>(1000, 100), false);
    CliResult r = RunCli({"sample", "rate", in, "-o", Out("rate.wav"), "--rate", "22050"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCli({"sample", "resample", in, "-o", Out("half.wav"), "--rate", "22050"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCli({"sample", "synth", in, "-o", Out("synth.wav"), "--existing", "replace", "--length",
                "3", "--unit", "cycles", "--frequency", "100", "--wave", "square"});
    ASSERT_EQ(r.status, 0) << r.err;
    CSampleDoc rate, half, synth;
    Read(Out("rate.wav"), rate);
    Read(Out("half.wav"), half);
    Read(Out("synth.wav"), synth);
    // Changing the rate only relabels the sample and keeps its 1000 frames, while resampling
    // converts the audio: 1000 * 22050 / 44100 = 500 frames.
    EXPECT_EQ(rate.sampleRate, 22050u);
    EXPECT_EQ(rate.frames, 1000u);
    EXPECT_EQ(half.sampleRate, 22050u);
    EXPECT_EQ(half.frames, 500u);
    // One cycle of 100 Hz is 441 frames at 44100 Hz, so three cycles are 1323. The 1000 existing
    // frames are replaced and do not add to the count.
    EXPECT_EQ(synth.frames, 1323u);
    EXPECT_EQ(synth.pitch, 100.0);
    // The square wave starts with its positive half.
    EXPECT_GT(synth.audio[0], 0);

    // H is not accepted as a note name. Unlike a rate out of range, which gives status 2, an
    // unreadable pitch text gives status 1.
    r = RunCli({"sample", "resample", in, "-o", Out(), "--pitch", "H 4"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Invalid pitch specification"), std::string::npos) << r.err;
}

TEST_F(SampleCommand, UnreadableFileFails) {
    // The input was never written, so loading fails before there is anything to save, and no
    // output file may appear.
    CliResult r = RunCli({"sample", "normalize", folder_.File("missing.wav"), "-o", Out()});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(Exists(Out()));
}

} // namespace
} // namespace hx::test
