// Envelope gains over time and through the release, curve mapping, key and continuous
// routings, crossfades and the musical helpers.
#include "objects/controller_routing.h"
#include "objects/envelope.h"
#include "objects/music.h"
#include "objects/note_on_routing.h"
#include "objects/xfade.h"
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace hx {
namespace {

struct Point {
    // Positions and levels stay plain int here, and SetPoint narrows them to 16 bits when it
    // stores a point.
    int time;
    int level;
};

CEnvelope MakeEnvelope(std::vector<Point> points, uint32_t mask = 0, int releaseMs = 0) {
    CEnvelope env;
    // Without this the breakpoint that a new envelope starts with would survive, and the case with
    // no points would still give a gain.
    env.SetPoints({});
    for (size_t i = 0; i < points.size(); ++i)
        env.SetPoint(int(i), points[i].time, points[i].level);
    env.SetLinearMask(mask);
    env.SetReleaseMs(releaseMs);
    return env;
}

// Single-precision evaluation with the float constant 1/6: a relative tolerance of a few
// float ulps covers the rounding of the exponent.
void ExpectGain(float actual, double expected) {
    // The absolute term keeps the tolerance above zero when the expected gain is 0.
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 4e-6 + 1e-30);
}

// With a release of 0 ms the prepared length is 0 samples. The length becomes 1 when the release
// starts, so the fall to -60 dB takes one sample and the division by the length stays defined.
TEST(Envelope, NewEnvelopeHoldsUnityThenReleasesInOneSample) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CEnvelope env;
    EXPECT_EQ(env.Prepare(44100), 0u);
    // Position 44100 equals the release position and still gives unity: the release only shows
    // from the next sample on.
    for (uint32_t pos : {0u, 1u, 22050u, 44100u})
        EXPECT_EQ(env.GetLevel(pos, 44100), 1.0f);
    // One sample into a one-sample release is 0 - 60 * 1 / 1 = -60 dB, which is 2^(-60/6) = 2^-10.
    // The next sample is at -120 dB, or 2^-20, because nothing stops the fall.
    EXPECT_EQ(env.GetLevel(44101, 44100), std::exp2(-10.0f));
    EXPECT_EQ(env.GetLevel(44102, 44100), std::exp2(-20.0f));
    EXPECT_EQ(env.GetReleaseLength(), 1u); // raised from 0 at the start of the release
    EXPECT_TRUE(prompts.Entries().empty());
}

struct LevelCase {
    const char* name;
    std::vector<Point> points;
    uint32_t mask;
    int releaseMs;
    // Order matters: the envelope remembers the level of its latest call, and a release starts
    // from that level.
    std::vector<std::pair<uint32_t, uint32_t>> calls; // (position, release position)
    double expected;                                  // gain of the last call
};

class EnvelopeLevel : public ::testing::TestWithParam<LevelCase> {};

// At 1000 samples per second one sample is one millisecond, so the positions in the cases can be
// read directly against the breakpoint times and the release length.
TEST_P(EnvelopeLevel, GivesGainAtRate1000) {
    const LevelCase& c = GetParam();
    CEnvelope env = MakeEnvelope(c.points, c.mask, c.releaseMs);
    env.Prepare(1000);
    float last = -1;
    // All calls go to the same envelope. Evaluating only the last pair would lose the level from
    // which a release has to start.
    for (auto [pos, rel] : c.calls)
        last = env.GetLevel(pos, rel);
    ExpectGain(last, c.expected);
}

// The largest 32-bit position, so no position a case uses can lie beyond it and start a release.
const uint32_t kNoRelease = 0xFFFFFFFFu;

// Levels turn into gains as 2^(dB/6). DbMidpoint: halfway from -96 to 0 is -48 dB, or 2^-8; with
// mask bit 0 set, the same segment averages the two gains instead. ReleaseFromHold: 500 of 1000
// samples cover half of the 54 dB from -6 to -60, giving -33 dB. ReleaseFirstCallStartsAtZeroDb:
// no earlier call left a level, so the fall starts at 0 dB and reaches -30. ReleaseFromBelowRises:
// from -72 halfway towards -60 is -66 dB. ReleaseGoesOnFallingPastItsLength: 200 samples over a
// length of 100 give -120 dB.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeLevel,
    ::testing::Values(
        LevelCase{"DbMidpoint", {{0, -96}, {100, 0}}, 0, 0, {{50, kNoRelease}}, std::exp2(-8.0)},
        LevelCase{"LinearMidpoint",
                  {{0, -96}, {100, 0}},
                  1,
                  0,
                  {{50, kNoRelease}},
                  (std::exp2(-16.0) + 1) / 2},
        LevelCase{"AfterLastPoint", {{0, 0}, {100, -12}}, 0, 0, {{5000, kNoRelease}}, 0.25},
        LevelCase{"LinearLastPoint", {{0, -6}}, 1, 0, {{7, kNoRelease}}, 0.5},
        LevelCase{"BeforeFirstPoint", {{100, 0}, {200, -6}}, 0, 0, {{50, kNoRelease}}, 0.0},
        LevelCase{"SecondSegment",
                  {{0, 0}, {100, -12}, {300, -24}},
                  0,
                  0,
                  {{200, kNoRelease}},
                  std::exp2(-3.0)},
        // The release falls from the level at which it began to -60 dB over its length.
        LevelCase{"ReleaseFromHold",
                  {{0, -6}},
                  0,
                  1000,
                  {{0, 100}, {600, 100}},
                  std::exp2(-(6 + 27) / 6.0)},
        LevelCase{"ReleaseFirstCallStartsAtZeroDb",
                  {{0, -24}},
                  0,
                  1000,
                  {{600, 100}},
                  std::exp2(-30 / 6.0)},
        LevelCase{
            "ReleaseFromBelowRises", {{0, -72}}, 0, 1000, {{0, 0}, {500, 0}}, std::exp2(-66 / 6.0)},
        LevelCase{"ReleaseAfterLinearConvertsToDb",
                  {{0, -6}},
                  1,
                  1000,
                  {{0, 0}, {1000, 0}},
                  std::exp2(-10.0)},
        LevelCase{"ReleaseGoesOnFallingPastItsLength",
                  {{0, 0}},
                  0,
                  100,
                  {{0, 0}, {200, 0}},
                  std::exp2(-20.0)},
        LevelCase{"NoBreakpoints", {}, 0, 0, {{10, kNoRelease}}, 0.0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Envelope, UnpreparedUseSaysSoAndPreparesFor44100) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    // A release of 1000 ms makes the fallback rate visible, since the length in samples then
    // equals the rate.
    CEnvelope a = MakeEnvelope({{0, 0}}, 0, 1000);
    EXPECT_EQ(a.GetReleaseLength(), 44100u);
    EXPECT_EQ(a.PreparedRate(), 44100u);
    CEnvelope b;
    EXPECT_EQ(b.GetLevel(0, 10), 1.0f);
    // One message per envelope: after the first complaint the envelope is prepared, so reading its
    // rate adds no further text.
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{
                  "Internal error: GetReleaseLength() called on uninitialized CEnvelope",
                  "Internal error: GetLevel() called on uninitialized CEnvelope"}));
}

TEST(Envelope, PrepareTruncatesTimesAndKeepsRateUnlessForced) {
    CEnvelope env = MakeEnvelope({{0, 0}, {1, -6}}, 0, 3);
    EXPECT_EQ(env.Prepare(22050), 66u); // 22050 * 3 / 1000 = 66.15
    // Changing the release time does not touch the sample counts already prepared. The unforced
    // call at the same rate still returns 66, and only the forced one recomputes 22050 * 10 / 1000
    // = 220.5, cut to 220.
    env.SetReleaseMs(10);
    EXPECT_EQ(env.Prepare(22050), 66u);
    EXPECT_EQ(env.Prepare(22050, true), 220u);
    // Breakpoint 1 lies at 22 samples: position 22 is on it (-6 dB), 11 halfway.
    ExpectGain(env.GetLevel(22, kNoRelease), 0.5);
    // Half of -6 dB is -3 dB, which is 2^(-3/6).
    ExpectGain(env.GetLevel(11, kNoRelease), std::exp2(-0.5));
}

TEST(Envelope, AssignCopiesShapeAndDropsEvaluationState) {
    CEnvelope a = MakeEnvelope({{0, -96}, {100, 0}, {2000, -12}}, 1, 500);
    a.Prepare(1000);
    // Evaluating inside a linear segment gives the source a current level, and b is prepared at
    // another rate, so leftovers from either side would show in the checks below.
    a.GetLevel(50, kNoRelease);
    CEnvelope b;
    b.Prepare(48000);
    b.Assign(a);
    EXPECT_EQ(b.Points(), a.Points());
    EXPECT_EQ(b.LinearMask(), 1u);
    EXPECT_EQ(b.ReleaseMs(), 500);
    // The sample counts belong to a rate and a shape, so an envelope that has just received a new
    // shape must be prepared again before use.
    EXPECT_FALSE(b.IsPrepared());
    EXPECT_EQ(b.CurrentLevel(), 0.0f);
    EXPECT_FALSE(b.CurrentIsLinear());
}

TEST(Envelope, PointsAndMaskKeepTheirWidths) {
    CEnvelope env;
    // 70000 is stored as 70000 - 65536 = 4464, and -40000 as 25536.
    env.SetPoint(3, 70000, -40000); // grows with zero points, wraps to 16 bits
    ASSERT_EQ(env.PointCount(), 4);
    EXPECT_EQ(env.Points()[1], 0u);
    EXPECT_EQ(env.PointTime(3), 70000 - 65536);
    EXPECT_EQ(env.PointLevel(3), -40000 + 65536);
    // A negative index is ignored and does not change the number of points.
    env.SetPoint(-1, 5, 5);
    EXPECT_EQ(env.PointCount(), 4);

    // The mask has 32 bits, so only indexes 0 to 31 have one. Others are ignored when set and read
    // as false; shifting a 32-bit value by 32 or by -1 would be undefined.
    env.SetLinear(32, true);
    env.SetLinear(-1, true);
    EXPECT_EQ(env.LinearMask(), 0u);
    EXPECT_FALSE(env.IsLinear(-1));
    env.SetLinear(31, true);
    env.SetLinear(0, true);
    EXPECT_EQ(env.LinearMask(), 0x80000001u);
    EXPECT_TRUE(env.IsLinear(31));
    EXPECT_FALSE(env.IsLinear(32));
    // Clearing one bit must leave the others alone: bit 31 stays set.
    env.SetLinear(0, false);
    EXPECT_EQ(env.LinearMask(), 0x80000000u);
}

CRoutingItem MakeCurve(std::vector<std::pair<int, int>> points) {
    CRoutingItem item;
    // Starts from an empty curve, so that the first point added below lands at index 0.
    item.SetCurve({});
    // Using the current count as the index appends one point per round, which keeps the order of
    // the list, including two points with the same input.
    for (auto [x, y] : points)
        item.SetCurvePoint(item.CurveCount(), x, y);
    return item;
}

// Between two points the output is y0 + (x - x0) * (y1 - y0) / (x1 - x0) in integers. For input 64
// that is 64 * 100 / 127 = 50.39, cut to 50; for input 3 it is -15 / 10 = -1.5, cut to -1. Above
// the last point its output holds, but below the first point the result is 0, not the first
// output. An empty curve also gives 0.
TEST(RoutingCurve, MapsInputsByIntegerInterpolation) {
    struct Case {
        std::vector<std::pair<int, int>> points;
        int input;
        float expected;
    } cases[] = {
        {{{0, 0}, {127, 100}}, 64, 50},   // 6400 / 127 truncated
        {{{0, 0}, {127, 100}}, 200, 100}, // above the last point
        {{{0, 0}, {127, 100}}, 127, 100},
        {{{0, 0}, {127, 100}}, 0, 0},
        {{{0, 10}, {127, 100}}, -1, 0}, // below the first point
        {{{0, 0}, {10, -5}}, 3, -1},    // -15 / 10 truncated towards zero
        {{{-64, -200}, {0, 0}, {63, 200}}, -32, -100},
        {{{-64, -200}, {0, 0}, {63, 200}}, 10, 31},   // 2000 / 63
        {{{0, 5}, {10, 5}, {10, 9}, {20, 0}}, 10, 9}, // the later of two equal inputs
        {{{-32768, -32768}, {32767, 32767}}, 0, 0},   // extreme points do not overflow
        {{}, 5, 0},
    };
    // The extreme case computes 32768 * 65535 / 65535 = 32768, and adding that to -32768 gives 0.
    for (const Case& c : cases) {
        EXPECT_EQ(MakeCurve(c.points).Map(c.input), c.expected)
            << "input " << c.input << " over " << c.points.size() << " points";
    }
}

// A key routing item with a constant curve: every input from 0 up maps to e.
CNoteOnRoutingItem* AddKeyItem(CNoteOnRouting& list, int source, int destination, int e,
                               int segment = 0, int controller = 0) {
    CNoteOnRoutingItem* item = list.Add();
    item->SetSource(source);
    item->SetDestination(destination);
    item->SetSegment(segment);
    item->SetController(controller);
    // Key, velocity and controller values are never below 0, so this single point at input 0
    // decides the result for all of them.
    item->SetCurve({PackWords(0, e)});
    return item;
}

// The meaning of e follows the destination: decibels for 1 (gain), 3 (level of a breakpoint) and 5
// (level of the last breakpoint), and percent for 4 (duration of a segment) and 6 (release).
struct ApplyCase {
    const char* name;
    int destination;
    int e;
    int segment;
    std::vector<Point> points; // expected breakpoints after Apply
    int releaseMs;             // expected release
    float gain;                // expected gain
};

class KeyRoutingApply : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(KeyRoutingApply, ChangesGainAndEnvelopeCopy) {
    const ApplyCase& c = GetParam();
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CNoteOnRouting list;
    AddKeyItem(list, CNoteOnRoutingItem::kVelocity, c.destination, c.e, c.segment);
    CEnvelope env = MakeEnvelope({{0, -96}, {100, 0}, {300, -6}, {500, -12}}, 0, 500);
    uint8_t controllers[128] = {};
    float gain = 1.0f;
    // Apply works in place on both the gain and the envelope, which is why the test hands it an
    // envelope of its own.
    list.Apply(gain, env, 60, 100, controllers);
    EXPECT_EQ(gain, c.gain);
    // Both sides hold packed 16-bit words, so negative levels compare in their stored form.
    EXPECT_EQ(env.Points(), MakeEnvelope(c.points).Points());
    EXPECT_EQ(env.ReleaseMs(), c.releaseMs);
    EXPECT_TRUE(prompts.Entries().empty());
}

// HalfDuration: segment 1 lasts from 100 to 300, and 50 percent of 200 is 100, so its end moves to
// 200 and the later point moves along from 500 to 400. DoubleDuration stretches segment 0 from 100
// to 200 and shifts the rest by 100. Release: 500 * 33 / 100 = 165. Index 3 is the last
// breakpoint: no segment follows it, and its level only changes through destination 5, where -12 -
// 6 gives -18.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRoutingApply,
    ::testing::Values(
        ApplyCase{"Volume", 1, -12, 0, {{0, -96}, {100, 0}, {300, -6}, {500, -12}}, 500, 0.25f},
        ApplyCase{"LevelOfFirst", 3, 6, 0, {{0, -90}, {100, 0}, {300, -6}, {500, -12}}, 500, 1},
        ApplyCase{"LevelOfLastChangesNothing",
                  3,
                  6,
                  3,
                  {{0, -96}, {100, 0}, {300, -6}, {500, -12}},
                  500,
                  1},
        ApplyCase{"HalfDuration", 4, 50, 1, {{0, -96}, {100, 0}, {200, -6}, {400, -12}}, 500, 1},
        ApplyCase{"DoubleDuration", 4, 200, 0, {{0, -96}, {200, 0}, {400, -6}, {600, -12}}, 500, 1},
        ApplyCase{"DurationOfLastChangesNothing",
                  4,
                  50,
                  3,
                  {{0, -96}, {100, 0}, {300, -6}, {500, -12}},
                  500,
                  1},
        ApplyCase{"HoldLevel", 5, -6, 0, {{0, -96}, {100, 0}, {300, -6}, {500, -18}}, 500, 1},
        ApplyCase{"Release", 6, 33, 0, {{0, -96}, {100, 0}, {300, -6}, {500, -12}}, 165, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(KeyRouting, SourcesTakeKeyVelocityAndController) {
    CNoteOnRouting list;
    // Source 1 reads the key (20), 2 the velocity (100) and 3 the controller (3). The items add up
    // on one level, so 0 + 20 + 100 + 3 = 123 shows that each source was read once.
    for (int source : {1, 2, 3}) {
        CNoteOnRoutingItem* item = list.Add();
        item->SetSource(source);
        item->SetDestination(CNoteOnRoutingItem::kEnvHoldLevel);
        // All three items carry the controller number, but only the one with source 3 uses it.
        item->SetController(10);
        item->SetCurve({PackWords(0, 0), PackWords(127, 127)}); // identity
    }
    CEnvelope env;
    uint8_t controllers[128] = {};
    controllers[10] = 3;
    float gain = 1;
    list.Apply(gain, env, 20, 100, controllers);
    EXPECT_EQ(env.PointLevel(0), 123);
}

TEST(KeyRouting, BadSourceEndsListBadDestinationSkipsItem) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    uint8_t controllers[128] = {};
    CEnvelope env;
    float gain = 1;

    // Two items with destinations that key routings do not handle come first. Each gives a message
    // and is passed over, and the -6 dB of the third still halves the gain.
    CNoteOnRouting skip;
    AddKeyItem(skip, 1, CNoteOnRoutingItem::kPitch, 12);
    AddKeyItem(skip, 1, 7, 12);
    AddKeyItem(skip, 1, CNoteOnRoutingItem::kVolume, -6);
    skip.Apply(gain, env, 60, 64, controllers);
    EXPECT_EQ(gain, 0.5f);

    // The gain carries over at 0.5. If the list went on after the bad source, its second item
    // would bring it down to 0.25.
    CNoteOnRouting stop;
    AddKeyItem(stop, 0, CNoteOnRoutingItem::kVolume, -6);
    AddKeyItem(stop, 1, CNoteOnRoutingItem::kVolume, -6);
    stop.Apply(gain, env, 60, 64, controllers);
    EXPECT_EQ(gain, 0.5f);

    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Internal error: unexpected key destination",
                                        "Internal error: unexpected key destination",
                                        "Internal error: unexpected key source"}));
}

CControllerRoutingItem* AddControllerItem(CControllerRouting& list, int source, int destination,
                                          std::vector<std::pair<int, int>> curve,
                                          int controller = 0) {
    CControllerRoutingItem* item = list.Add();
    item->SetSource(source);
    item->SetDestination(destination);
    item->SetController(controller);
    // Each curve point is packed with its input first and its output second.
    std::vector<uint32_t> points;
    for (auto [x, y] : curve)
        points.push_back(PackWords(x, y));
    item->SetCurve(points);
    return item;
}

// The expected values lie on straight pieces that meet at 16, 32 and 64, rising by 1.5, 0.75,
// 0.375 and 0.1875 dB per step. For 100 that is -12 + 36 * 0.1875 = -5.25 dB, and for 15 it is -60
// + 15 * 1.5 = -37.5 dB.
TEST(ControllerRouting, DefaultVolumeCurveOfController7) {
    struct Case {
        int value;
        double db;
    } cases[] = {{127, -0.1875}, {100, -5.25}, {64, -12},   {63, -12.375},
                 {32, -24},      {16, -36},    {15, -37.5}, {0, -60}};
    CControllerRouting none;
    for (const Case& c : cases) {
        uint8_t controllers[128] = {};
        controllers[7] = uint8_t(c.value);
        // Both outputs start at 0 to show that Evaluate sets them; a result multiplied into them
        // would stay 0.
        float volume = 0, pitch = 0;
        none.Evaluate(controllers, 0, 4, 0, volume, pitch);
        EXPECT_EQ(volume, float(std::exp2(c.db / 6))) << "controller 7 at " << c.value;
        EXPECT_EQ(pitch, 1.0f);
    }
}

TEST(ControllerRouting, DefaultBendFollowsRange) {
    CControllerRouting none;
    uint8_t controllers[128] = {};
    controllers[7] = 64;
    float volume = 0, pitch = 0;
    none.Evaluate(controllers, 8191, 4, 0, volume, pitch);
    // The range counts from one end of the wheel to the other: 8191 * 4 / 16384 is just under 2
    // semitones up. With a range of 24, the lowest position gives -8192 * 24 / 16384 = -12
    // semitones, exactly half the frequency.
    EXPECT_EQ(pitch, float(std::exp2(8191 * 4 / 16384.0 / 12.0)));
    EXPECT_NEAR(pitch, std::exp2(2.0 / 12), 1e-4);
    none.Evaluate(controllers, -8192, 24, 0, volume, pitch);
    EXPECT_EQ(pitch, 0.5f); // the whole wheel spans the bend range
}

TEST(ControllerRouting, RoutingsReplaceDefaultsOnlyForVolumeOn7AndWheelOnPitch) {
    uint8_t controllers[128] = {};
    controllers[7] = 0; // default curve: -60 dB
    controllers[1] = 127;
    struct Case {
        const char* name;
        int source, destination, controller;
        int bend, pressure;
        float volume, pitch;
    } cases[] = {
        // controller 7 to volume replaces the default curve: 0 maps to -12 dB
        {"Volume7", 3, 1, 7, 0, 0, 0.25f, 1.0f},
        // another controller to volume: the default curve still applies
        {"Volume1", 3, 1, 1, 0, 0, float(std::exp2(-10.0)) * 2.0f, 1.0f},
        // controller 7 to pitch does not replace the volume curve; 0 maps to -12 %
        {"Pitch7", 3, 2, 7, 0, 0, float(std::exp2(-10.0)),
         float(std::exp2(2.0f * -12.0f * 0.005f * 0.083333336f))},
        // wheel to pitch replaces the default bend: 8191 / 128 = 63 maps to 6 %
        {"WheelPitch", 4, 2, 0, 8191, 0, float(std::exp2(-10.0)),
         float(std::exp2(2.0f * 6.0f * 0.005f * 0.083333336f))},
        // wheel to volume keeps the default bend; -8192 / 128 = -64 maps below the curve
        {"WheelVolume", 4, 1, 0, -8192, 0, float(std::exp2(-10.0)), float(std::exp2(-1 / 12.0))},
        // pressure 100 maps to 6 dB
        {"Pressure", 5, 1, 0, 0, 100, float(std::exp2(-10.0)) * 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        CControllerRouting list;
        // curve: 0 -> -12, 63 -> 6, 127 -> 6; 100 -> 6; -64 below -> 0
        AddControllerItem(list, c.source, c.destination, {{0, -12}, {63, 6}}, c.controller);
        float volume = 0, pitch = 0;
        list.Evaluate(controllers, c.bend, 2, c.pressure, volume, pitch);
        EXPECT_FLOAT_EQ(volume, c.volume) << c.name;
        EXPECT_FLOAT_EQ(pitch, c.pitch) << c.name;
    }
}

TEST(ControllerRouting, BadCodesEndTheListAtOnce) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    uint8_t controllers[128] = {}; // the default curve would give -60 dB
    float volume = 0, pitch = 0;

    // The second item has a destination that is not handled. The first item's -6 dB is kept, the
    // third is not reached, and neither the default volume curve nor the default bend is applied
    // afterwards, although the wheel is at 8191.
    CControllerRouting badDestination;
    AddControllerItem(badDestination, 5, 1, {{0, -6}});
    AddControllerItem(badDestination, 5, 0, {{0, 0}});
    AddControllerItem(badDestination, 5, 1, {{0, -6}});
    badDestination.Evaluate(controllers, 8191, 2, 0, volume, pitch);
    EXPECT_EQ(volume, 0.5f);
    EXPECT_EQ(pitch, 1.0f);

    // With the bad item first, nothing has been applied yet, so both results stay at unity.
    CControllerRouting badSource;
    AddControllerItem(badSource, 1, 1, {{0, -6}});
    badSource.Evaluate(controllers, 8191, 2, 0, volume, pitch);
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(pitch, 1.0f);

    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Internal error: unexpected controller destination",
                                        "Internal error: unexpected controller source"}));
}

// The number 4000 lies far outside the 128 entries and must not be used as an index. It counts as
// value 0, which maps to -6 dB, and the default curve adds -12 dB for controller 7 at 64.
TEST(ControllerRouting, ControllerNumbersOutsideTheTableReadZero) {
    uint8_t controllers[128] = {};
    controllers[7] = 64;
    CControllerRouting list;
    AddControllerItem(list, 3, 1, {{0, -6}, {127, 0}}, 4000);
    float volume = 0, pitch = 0;
    list.Evaluate(controllers, 0, 2, 0, volume, pitch);
    EXPECT_EQ(volume, 0.5f * 0.25f);
}

// The fade spans the width around the center: for 64 and 20 it runs from 54 to 74, so velocity 69
// is (69 - 54) / 20 = 0.75 of the way. Method 2 uses that share as the gain, and method 0 its
// square root. Method 1 gives -3 dB on both sides at the center. A width of 0 switches hard, with
// the center itself on the fade-in side. A center of 0 gives unity on both sides, and so does
// method 3.
TEST(Crossfade, GainsByVelocityAndSide) {
    struct Case {
        uint16_t center, width;
        int method;
        uint16_t velocity;
        double fadeIn, fadeOut;
    } cases[] = {
        {64, 20, 2, 64, 0.5, 0.5},
        {64, 20, 2, 74, 1, 0},
        {64, 20, 2, 54, 0, 1},
        {64, 20, 2, 69, 0.75, 0.25},
        {0, 20, 2, 10, 1, 1},
        {0, 0, 1, 127, 1, 1},
        {64, 0, 2, 64, 1, 0},
        {64, 0, 2, 63, 0, 1},
        {64, 20, 0, 64, std::sqrt(0.5), std::sqrt(0.5)},
        {64, 20, 0, 69, std::sqrt(0.75), std::sqrt(0.25)},
        {64, 20, 1, 64, std::exp2(-0.5), std::exp2(-0.5)},
        {64, 20, 1, 59, std::exp2(-1.75), std::exp2(-0.25)},
        {64, 20, 3, 60, 1, 1},
    };
    for (const Case& c : cases) {
        CXfade x;
        x.Set(c.center, c.width, c.method);
        EXPECT_FLOAT_EQ(x.Gain(c.velocity, true), float(c.fadeIn))
            << c.center << "/" << c.width << "/" << c.method << " at " << c.velocity;
        EXPECT_FLOAT_EQ(x.Gain(c.velocity, false), float(c.fadeOut))
            << c.center << "/" << c.width << "/" << c.method << " at " << c.velocity;
    }
}

TEST(Music, KeyFrequenciesNamesAndDecibels) {
    EXPECT_EQ(KeyToFrequency(69), 440.0);
    EXPECT_EQ(KeyToFrequency(81), 880.0);
    EXPECT_NEAR(KeyToFrequency(60), 261.6255653, 1e-6);
    // The last character is the octave, key / 12 - 1 counted from '0'. Keys 0 to 11 would be
    // octave -1 and get '/', the character before '0'. Names without a sharp are padded with a
    // space, so that each name has three characters.
    struct {
        int key;
        const char* name;
    } names[] = {{60, "C 4"}, {61, "C#4"}, {0, "C /"},  {11, "B /"},
                 {12, "C 0"}, {69, "A 4"}, {127, "G 9"}};
    for (auto& n : names)
        EXPECT_EQ(KeyName(n.key), n.name) << n.key;
    // A step of 6 dB is an exact factor of 2 here, not the usual approximation, so these gains can
    // be compared for equality.
    EXPECT_EQ(DbToGain(-6), 0.5);
    EXPECT_EQ(DbToGain(12), 4.0);
    EXPECT_EQ(DbToGain(0), 1.0);
}

} // namespace
} // namespace hx
