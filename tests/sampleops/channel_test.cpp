// Swapping, remixing and mixing down the channels of a stereo sample.
#include "sampleops/channel_ops.h"

#include "sample_fixture.h"

#include <gtest/gtest.h>

namespace hx::test {
namespace {

// Runs the in-place channel operations on short interleaved documents (left, right, left, right)
// and compares the audio, return value, modified flag and messages. Where messages matter, a
// RecordingPrompts is installed before the call and its texts are read afterwards. RemixStereo and
// ReduceToMono both go through kClipCases, since they keep the same rounding and warning rules. An
// UpdateSpy in those two tests captures the state at the moment the views are told, which pins the
// order of the steps inside an operation.
const std::vector<int16_t> kStereo = {0, 1, -1, 32767, -32768, 12345, 32767, -32768, 7, -7};

TEST(SwapChannels, ExchangesLeftAndRightOfEveryFrame) {
    CSampleDoc doc;
    FillDoc(doc, {1, 2, 3, 4, -5, 6}, true);
    EXPECT_TRUE(SwapChannels(doc));
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{2, 1, 4, 3, 6, -5}));
}

// Refusing a mono sample here comes with a message, whereas RemixStereo refuses one silently.
TEST(SwapChannels, MonoSampleIsRefusedUnchanged) {
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    CSampleDoc doc;
    FillDoc(doc, {1, 2}, false);
    EXPECT_FALSE(SwapChannels(doc));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"This function is for stereo samples"});
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{1, 2}));
    EXPECT_FALSE(doc.IsModified());
}

TEST(RemixStereo, DefaultsLeaveEverySampleUnchanged) {
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    CSampleDoc doc;
    // The negative values are the telling ones. Adding 0.5 and dropping the fraction would turn -1
    // into 0 and -32768 into -32767, so stored results have to round down, not toward zero.
    FillDoc(doc, kStereo, true);
    EXPECT_TRUE(RemixStereo(doc, 0, -96, -96, 0));
    EXPECT_EQ(doc.audio, kStereo);
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_TRUE(doc.IsModified());
}

TEST(RemixStereo, InputsAtMinus96AreIgnoredEntirely) {
    struct Case {
        // The first letter names the output and the second the input: rl is the level of the left
        // input in the right output. The second row shows it, where lr and rr at 0 feed the right
        // input to both sides.
        int ll, rl, lr, rr;
        std::vector<int16_t> out;
    };
    const Case cases[] = {
        {-96, 0, 0, -96, {2, 1, 4, 3}},     // a swap through the matrix
        {-96, -96, 0, 0, {2, 2, 4, 4}},     // both outputs from the right input
        {-120, 0, -96, -200, {0, 1, 0, 3}}, // left output silent
        {-6, -96, -96, -6, {1, 1, 2, 2}},   // halves round upward: 0.5, 1, 1.5, 2
    };
    for (const Case& c : cases) {
        CSampleDoc doc;
        FillDoc(doc, {1, 2, 3, 4}, true);
        RemixStereo(doc, c.ll, c.rl, c.lr, c.rr);
        EXPECT_EQ(doc.audio, c.out) << c.ll << " " << c.rl << " " << c.lr << " " << c.rr;
    }
}

TEST(RemixStereo, MonoOrEmptySampleIsLeftAloneWithoutMessage) {
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    CSampleDoc mono, empty;
    FillDoc(mono, {1, 2}, false);
    FillDoc(empty, {}, true);
    // These levels swap the channels, so a call that went ahead by mistake would turn the mono {1,
    // 2} into {2, 1} and be noticed.
    EXPECT_FALSE(RemixStereo(mono, -96, 0, 0, -96));
    EXPECT_FALSE(RemixStereo(empty, -96, 0, 0, -96));
    EXPECT_EQ(mono.audio, (std::vector<int16_t>{1, 2}));
    EXPECT_FALSE(mono.IsModified());
    EXPECT_TRUE(prompts.Texts().empty());
}

// Both inputs at 0 dB into the left output: the sum saturates, and the warning is shown
// only when the truncated sum lies beyond +-32768.
struct ClipCase {
    int16_t l, r;
    int16_t stored;
    bool warned;
};
// The remarks give l + r + 0.5. Saturation and warning part at the edge: 16384 + 16384 = 32768 is
// stored one lower, as 32767, yet stays silent.
const ClipCase kClipCases[] = {
    {30000, 30000, 32767, true},     // 60000.5
    {16384, 16383, 32767, false},    // 32767.5
    {16384, 16384, 32767, false},    // 32768.5: truncates to 32768, not beyond
    {16384, 16385, 32767, true},     // 32769.5
    {-16384, -16385, -32768, false}, // -32768.5: truncates to -32768
    {-16385, -16385, -32768, true},  // -32769.5
    {-30000, -30000, -32768, true},
};

TEST(RemixStereo, ClippingSaturatesAndWarnsAfterTheViewsUpdate) {
    for (const ClipCase& c : kClipCases) {
        RecordingPrompts prompts;
        ScopedPrompts installed(prompts);
        CSampleDoc doc;
        FillDoc(doc, {c.l, c.r}, true);
        UpdateSpy spy(doc, &prompts);
        RemixStereo(doc, 0, -96, 0, -96);
        EXPECT_EQ(doc.audio[0], c.stored) << c.l << "+" << c.r;
        EXPECT_EQ(doc.audio[1], 0);
        std::vector<std::string> expected;
        if (c.warned) expected.push_back("Warning: clipping was detected");
        EXPECT_EQ(prompts.Texts(), expected) << c.l << "+" << c.r;
        // The views must see the new audio before any warning appears, and the modified flag is
        // set only after they were told.
        EXPECT_EQ(spy.promptsAtUpdate, 0u);
        EXPECT_FALSE(spy.modifiedAtUpdate);
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST(ReduceToMono, MixesToNearestIntegerKeepingLengthAndMarkers) {
    struct Case {
        int16_t l, r;
        int leftDb, rightDb;
        int16_t mono;
    };
    // A level of -6 acts as exactly one half. The decibel formula gives about 0.5012, which would
    // lift the first row to about 32845 and clip. In the sixth row -777 + 0.5 = -776.5 must round
    // down to stay -777.
    const Case cases[] = {
        {32767, 32767, -6, -6, 32767}, // 32767.5 stores 32767 without a warning
        {1, 0, -6, -6, 1},             // 0.5 + 0.5 = 1
        {-1, 0, -6, -6, 0},            // -0.5 + 0.5 = 0
        {-3, 0, -6, -6, -1},           // -1.5 + 0.5 = -1
        {3, 0, -6, -6, 2},             // 1.5 + 0.5 = 2
        {1000, -777, -96, 0, -777},    // the left input ignored
        {1000, -777, 0, -150, 1000},   // the right input ignored
    };
    for (const Case& c : cases) {
        RecordingPrompts prompts;
        ScopedPrompts installed(prompts);
        CSampleDoc doc;
        FillDoc(doc, {c.l, c.r, c.l, c.r, c.l, c.r}, true);
        // Markers count frames, not array elements, so they stay valid when the array shrinks from
        // 6 values to 3. Halving them along with the array would move playLength from 2 to 1.
        doc.playStart = 1;
        doc.playLength = 2;
        doc.loopStart = 1;
        doc.loopLength = 1;
        EXPECT_TRUE(ReduceToMono(doc, c.leftDb, c.rightDb));
        EXPECT_FALSE(doc.stereo);
        EXPECT_EQ(doc.frames, 3u);
        EXPECT_EQ(doc.audio, (std::vector<int16_t>{c.mono, c.mono, c.mono})) << c.l << "," << c.r;
        EXPECT_EQ(doc.playStart, 1u);
        EXPECT_EQ(doc.playLength, 2u);
        EXPECT_EQ(doc.loopStart, 1u);
        EXPECT_EQ(doc.loopLength, 1u);
        EXPECT_TRUE(prompts.Texts().empty());
    }
}

TEST(ReduceToMono, ClippingSaturatesAndWarnsAfterTheViewsUpdate) {
    for (const ClipCase& c : kClipCases) {
        RecordingPrompts prompts;
        ScopedPrompts installed(prompts);
        CSampleDoc doc;
        FillDoc(doc, {c.l, c.r}, true);
        UpdateSpy spy(doc, &prompts);
        ReduceToMono(doc, 0, 0);
        EXPECT_EQ(doc.audio, std::vector<int16_t>{c.stored}) << c.l << "+" << c.r;
        EXPECT_EQ(prompts.Texts().size(), c.warned ? 1u : 0u) << c.l << "+" << c.r;
        EXPECT_EQ(spy.promptsAtUpdate, 0u);
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST(ReduceToMono, MonoSampleIsLeftAlone) {
    CSampleDoc doc;
    FillDoc(doc, {5, 6, 7}, false);
    EXPECT_FALSE(ReduceToMono(doc, -6, -6));
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{5, 6, 7}));
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
} // namespace hx::test
