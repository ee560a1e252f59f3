// Truncating to the play range and clearing the loop and the play range.
#include "sampleops/range_ops.h"

#include "sample_fixture.h"

#include <gtest/gtest.h>
#include <numeric>

namespace hx::test {
namespace {

// Each sample holds its own index, so the values left after a cut tell which part of the source
// was kept. The largest ramp here has 2000 values, well inside the 16-bit range.
std::vector<int16_t> Ramp(size_t n) {
    std::vector<int16_t> v(n);
    std::iota(v.begin(), v.end(), int16_t(0));
    return v;
}

TEST(TruncateToPlayRange, KeepsThePlayRangeAndMovesTheLoopWithIt) {
    struct Case {
        bool stereo;
        uint32_t loopStart, loopLength;
        uint32_t newLoopStart;
    };
    // The loop start moves back by the 100 frames cut from the front: 300 becomes 200, and 100
    // becomes 0. In the last case there is no loop and its start must stay 0, since the unsigned 0
    // - 100 would wrap to a huge position.
    for (Case c : {Case{false, 300, 100, 200}, Case{true, 300, 100, 200}, Case{false, 100, 50, 0},
                   Case{false, 0, 0, 0}}) {
        CSampleDoc doc;
        size_t channels = c.stereo ? 2 : 1;
        FillDoc(doc, Ramp(1000 * channels), c.stereo);
        doc.playStart = 100;
        doc.playLength = 500; // stop marker at 600
        doc.loopStart = c.loopStart;
        doc.loopLength = c.loopLength;
        doc.viewStart = 250;
        doc.viewLength = 10;
        UpdateSpy spy(doc);
        EXPECT_TRUE(TruncateToPlayRange(doc));
        EXPECT_EQ(doc.frames, 500u);
        ASSERT_EQ(doc.audio.size(), 500 * channels);
        // Markers count frames, not samples. In stereo, frame 100 begins at sample 200 and frame
        // 599 ends at sample 1199, so those are the first and last values kept.
        EXPECT_EQ(doc.audio.front(), int16_t(100 * channels));
        EXPECT_EQ(doc.audio.back(), int16_t(600 * channels - 1));
        EXPECT_EQ(doc.loopStart, c.newLoopStart);
        EXPECT_EQ(doc.loopLength, c.loopLength);
        EXPECT_EQ(doc.playStart, 0u);
        EXPECT_EQ(doc.playLength, 500u);
        EXPECT_EQ(doc.viewStart, 0u);
        EXPECT_EQ(doc.viewLength, 500u);
        EXPECT_EQ(spy.hints, std::vector<long>{0});
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST(TruncateToPlayRange, WholeSampleOrNoAudioIsLeftAlone) {
    CSampleDoc whole, empty;
    FillDoc(whole, Ramp(10), false);
    FillDoc(empty, {}, false);
    // With nothing to cut, the call returns false and must not mark the document modified.
    for (CSampleDoc* doc : {&whole, &empty}) {
        EXPECT_FALSE(TruncateToPlayRange(*doc));
        EXPECT_FALSE(doc->IsModified());
    }
    EXPECT_EQ(whole.audio, Ramp(10));
}

TEST(TruncateToPlayRange, PlayRangePastTheAudioKeepsOnlyWhatExists) {
    CSampleDoc doc;
    FillDoc(doc, Ramp(10), false);
    doc.playStart = 6;
    doc.playLength = 100;
    // The range asks for frames 6 to 105 but only 10 exist, so 10 - 6 = 4 frames remain.
    EXPECT_TRUE(TruncateToPlayRange(doc));
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{6, 7, 8, 9}));
    EXPECT_EQ(doc.frames, 4u);
}

TEST(ClearMarkers, ClearLoopAndClearPlayRange) {
    CSampleDoc doc;
    FillDoc(doc, Ramp(100), false);
    doc.playStart = 10;
    doc.playLength = 50;
    doc.loopStart = 20;
    doc.loopLength = 30;
    ClearLoop(doc);
    EXPECT_EQ(doc.loopStart, 0u);
    EXPECT_EQ(doc.loopLength, 0u);
    EXPECT_EQ(doc.playStart, 10u);
    EXPECT_TRUE(doc.IsModified());

    // ClearLoop has already set the flag, so it is reset here to show that ClearPlayRange marks
    // the document itself. Clearing the play range makes it span all 100 frames rather than
    // leaving it empty.
    doc.SetModifiedFlag(false);
    UpdateSpy spy(doc);
    ClearPlayRange(doc);
    EXPECT_EQ(doc.playStart, 0u);
    EXPECT_EQ(doc.playLength, 100u);
    EXPECT_EQ(spy.hints, std::vector<long>{0});
    EXPECT_TRUE(doc.IsModified());
}

} // namespace
} // namespace hx::test
