// The patch audition: renditions of single samples and the 150,000-sample mix, checked
// sample for sample against the arithmetic on small banks built in code.
#include "sampleops/audition.h"

#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/music.h"
#include "objects/patch.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "sample_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace hx {
namespace {

// The default key of the tests. 44.1 kHz samples pitched to it are read with a step of one frame,
// so expected values can be written down directly.
constexpr int kKey = 60;

// A mono sample at rate that sounds at pitch, all of it played, no loop.
std::unique_ptr<CSampleDoc> Sample(std::vector<int16_t> audio, uint32_t rate, double pitch) {
    auto doc = std::make_unique<CSampleDoc>();
    test::FillDoc(*doc, std::move(audio), false, rate);
    doc->pitch = pitch;
    return doc;
}

// A 44.1 kHz sample at the audition key's own pitch: copied as it is.
std::unique_ptr<CSampleDoc> KeySample(std::vector<int16_t> audio) {
    return Sample(std::move(audio), 44100, KeyToFrequency(kKey));
}

// With every frame equal, neither interpolation nor a loop wrap can change the value, so what
// comes out of the mix shows the gains alone.
std::unique_ptr<CSampleDoc> Constant(int16_t value, uint32_t frames, bool looped) {
    auto doc = KeySample(std::vector<int16_t>(frames, value));
    if (looped) {
        doc->loopStart = 0;
        doc->loopLength = frames;
    }
    return doc;
}

// Layers named "L0", "L1", ..., each mapping every key to its own sample whose audio is
// already loaded, and a patch with one entry per layer.
class Bank {
public:
    // Builds the chain the mix follows: a patch entry names a layer, the layer maps a key to a
    // sample, the sample leads to its audio. The document takes ownership of sample and layer,
    // while the layer is given only a plain pointer to the sample. Level 4 plays at gain 1.0.
    CLayerParams& AddLayer(std::unique_ptr<CSampleDoc> audio, int level = 4) {
        std::string name = "L" + std::to_string(count_++);
        CSample* sample = layers.AddSample(name, std::make_unique<CSample>());
        sample->SetDocument(std::move(audio));
        auto layer = std::make_unique<CLayer>();
        for (int key = 0; key < 128; ++key)
            layer->Map(key, sample);
        layers.SetLayer(name, std::move(layer));
        return AddEntry(name, level);
    }
    CLayerParams& AddEntry(const std::string& layerName, int level = 4) {
        CLayerParams* entry = patch.AddLayer();
        entry->layerName = layerName;
        entry->level = level;
        return *entry;
    }
    std::vector<int16_t> Mix(int velocity = 100, int key = kKey) {
        return mix.Mix(patch, layers, key, velocity);
    }

    CLayerDoc layers;
    CPatch patch;
    CAuditionMix mix;

private:
    int count_ = 0;
};

int FilledSlots(const CAuditionMix& mix) {
    int n = 0;
    for (const auto& slot : mix.Slots())
        n += slot.params != nullptr;
    return n;
}

class AuditionTest : public ::testing::Test {
protected:
    RecordingPrompts prompts_;
    // Declared after prompts_, which it refers to: members are built in this order and destroyed
    // in reverse.
    ScopedPrompts installed_{prompts_};
};

TEST_F(AuditionTest, SampleAtItsOwnPitchIsCopiedFromPlayStart) {
    auto doc = KeySample({5, -7, 300, -32768, 32767, 12, 9});
    doc->playStart = 1;
    doc->playLength = 5; // frames 1..5
    // Rate and pitch both match, so the step is 1 and even the extreme values -32768 and 32767
    // come through unchanged. The count is one less than the play length, as the last played frame
    // is not output: 12 is missing.
    auto r = RenderAuditionSample(*doc, kKey);
    ASSERT_TRUE(r);
    // (play length - 1) / 1 frames, from the play start.
    EXPECT_EQ(r->audio, (std::vector<int16_t>{-7, 300, -32768, 32767}));
    EXPECT_EQ(r->frames, 4u);
    EXPECT_EQ(r->sampleRate, 44100u);
    EXPECT_FALSE(r->stereo);
    EXPECT_EQ(r->playStart, 0u);
    EXPECT_EQ(r->playLength, 4u);
}

TEST_F(AuditionTest, PitchZeroOnlyConvertsTheRateWhateverTheKey) {
    // 22,050 Hz: half a source frame per output frame, interpolated half way.
    for (int key : {30, 60, 100}) {
        // Output frame 3 lies at 1.5 and gives (100 - 100) / 2 = 0, frame 5 at 2.5 gives (-100 +
        // 301) / 2 = 100.5 and so 100, frame 7 at 3.5 gives (301 + 7) / 2 = 154.
        auto doc = Sample({0, 100, -100, 301, 7}, 22050, 0.0);
        auto r = RenderAuditionSample(*doc, key);
        ASSERT_TRUE(r);
        // n = (5 - 1) / 0.5 = 8; (1 - phi) * s[p] + phi * s[p + 1], truncated toward zero.
        EXPECT_EQ(r->audio, (std::vector<int16_t>{0, 50, 100, 0, -100, 100, 301, 154}))
            << "key " << key;
    }
}

TEST_F(AuditionTest, StereoSamplesReadTheFirstChannel) {
    auto doc = std::make_unique<CSampleDoc>();
    test::FillDoc(*doc, {1, 1000, 2, 2000, 3, 3000, 4, 4000}, true, 44100);
    doc->pitch = KeyToFrequency(kKey);
    auto r = RenderAuditionSample(*doc, kKey);
    EXPECT_EQ(r->audio, (std::vector<int16_t>{1, 2, 3}));
}

TEST_F(AuditionTest, PitchAboveTheKeyStepsFaster) {
    // The sample sounds an octave below its own pitch at key 48 when pitch is C4: step 0.5;
    // at key 72 an octave above: step 2.
    auto doc = Sample({0, 10, 20, 30, 40, 50, 60, 70, 80}, 44100, KeyToFrequency(60));
    // Nine frames at step 2 give (9 - 1) / 2 = 4, read at 0, 2, 4 and 6; at step 0.5 they give 16,
    // where frame 3 lies at 1.5 and frame 15 at 7.5.
    auto up = RenderAuditionSample(*doc, 72);
    EXPECT_EQ(up->audio, (std::vector<int16_t>{0, 20, 40, 60}));
    auto down = RenderAuditionSample(*doc, 48);
    ASSERT_EQ(down->frames, 16u);
    EXPECT_EQ(down->audio[3], 15);
    EXPECT_EQ(down->audio[15], 75);
}

TEST_F(AuditionTest, LoopRepeatsWithTheLoopPitchAfterTheFirstPass) {
    std::vector<int16_t> audio;
    for (int i = 0; i < 10; ++i)
        audio.push_back(int16_t(10 * i));
    auto doc = KeySample(audio);
    doc->loopStart = 4;
    doc->loopLength = 4;                       // frames 4..7
    doc->loopPitch = KeyToFrequency(kKey) / 2; // the loop goes at twice the speed
    auto r = RenderAuditionSample(*doc, kKey);
    ASSERT_EQ(r->frames, kAuditionFrames);
    const std::vector<int16_t> head(r->audio.begin(), r->audio.begin() + 14);
    // The first pass runs through to frame 7 at step 1. Position 8 then wraps to 4, and at step 2
    // the loop yields 40 and 60 in turn before wrapping again.
    EXPECT_EQ(head, (std::vector<int16_t>{0, 10, 20, 30, 40, 50, 60, 70, 40, 60, 40, 60, 40, 60}));
    // The alternation starts at the even frame 8 with 40, so odd frames hold 60, and so does the
    // last one of an even-sized buffer.
    EXPECT_EQ(r->audio.back(), 60);
}

TEST_F(AuditionTest, CopiedLoopWrapsToTheLoopStart) {
    auto doc = KeySample({1, 2, 3, 4, 5});
    doc->loopStart = 1;
    doc->loopLength = 3; // frames 1..3
    auto r = RenderAuditionSample(*doc, kKey);
    ASSERT_EQ(r->frames, kAuditionFrames);
    const std::vector<int16_t> head(r->audio.begin(), r->audio.begin() + 8);
    // After frame 3 the read goes back to frame 1, so the 5 behind the loop is never heard.
    EXPECT_EQ(head, (std::vector<int16_t>{1, 2, 3, 4, 2, 3, 4, 2}));
}

TEST_F(AuditionTest, ReadingPastTheLastFrameReadsTheLastFrame) {
    // A loop that ends at the last frame, played at half speed: the half-way value after
    // the last frame interpolates with the last frame itself.
    auto doc = Sample({0, 100, 200, 300}, 22050, 0.0);
    doc->loopStart = 2;
    doc->loopLength = 2;
    auto r = RenderAuditionSample(*doc, kKey);
    const std::vector<int16_t> head(r->audio.begin(), r->audio.begin() + 9);
    // The eighth value lies at 3.5: its right neighbour is past the end, and 300 is used for it,
    // not the 200 at the loop start, which would give 250. Position 4 then wraps to 2.
    EXPECT_EQ(head, (std::vector<int16_t>{0, 50, 100, 150, 200, 250, 300, 300, 200}));
}

TEST_F(AuditionTest, EdgeLengths) {
    struct Case {
        const char* what;
        uint32_t frames;
        uint32_t playLength;
        uint32_t rate;
        uint32_t expected;
    } cases[] = {
        {"play length 0 gives an empty rendition", 10, 0, 44100, 0},
        {"one frame gives no step", 1, 1, 44100, 0},
        {"a long unlooped sample stops at the buffer", 200000, 200000, 44100, kAuditionFrames},
        {"a rate of 0 still ends", 10, 10, 0, kAuditionFrames},
    };
    // The length is (play length - 1) / step. Length 0 must not wrap around to a huge unsigned
    // value, and a rate of 0 gives a step of 0, which has no finite length, so the buffer size
    // bounds it.
    for (const Case& c : cases) {
        auto doc = Sample(std::vector<int16_t>(c.frames, 3), c.rate, 0.0);
        doc->playLength = c.playLength;
        auto r = RenderAuditionSample(*doc, kKey);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->frames, c.expected) << c.what;
        EXPECT_EQ(r->audio.size(), c.expected) << c.what;
    }
}

TEST_F(AuditionTest, LayerLevelGainWithoutCrossfadeOrRoutings) {
    // 2^((level - 4) / 6): 4 dB plays at 1.0, 10 dB at 2.0, -2 dB at 0.5.
    struct Case {
        int level;
        double gain;
    } cases[] = {{4, 1.0}, {10, 2.0}, {-2, 0.5}, {16, 4.0}};
    const std::vector<int16_t> source = {1001, -1001, 7, -3, 0, 4000};
    for (const Case& c : cases) {
        Bank bank;
        bank.AddLayer(KeySample(source), c.level);
        std::vector<int16_t> buffer = bank.Mix();
        ASSERT_EQ(buffer.size(), kAuditionFrames);
        // The last source frame is left out, since six frames render to five, and the buffer holds
        // 0 there and not 4000 times the gain. Halving truncates toward zero: 1001 gives 500 and
        // -3 gives -1.
        for (size_t i = 0; i + 1 < source.size(); ++i)
            EXPECT_EQ(buffer[i], int16_t(std::trunc(source[i] * c.gain)))
                << "level " << c.level << " frame " << i;
        EXPECT_EQ(buffer[source.size() - 1], 0) << "past the rendition";
    }
}

TEST_F(AuditionTest, WidthZeroLinearCrossfadeHandsOverAtItsCentre) {
    struct Case {
        int velocity;
        int16_t expected; // layer 0 plays 1000, layer 1 plays 7
    } cases[] = {{100, 7}, {64, 7}, {63, 1000}, {1, 1000}};
    for (const Case& c : cases) {
        Bank bank;
        // The crossfade of layer 0 governs the handover to the layer after it. With width 0 there
        // is no velocity at which both sound, and the centre, 64, already belongs to the upper
        // layer.
        bank.AddLayer(Constant(1000, 200000, true)).crossfade.Set(64, 0, CXfade::kLinear);
        bank.AddLayer(Constant(7, 200000, true));
        std::vector<int16_t> buffer = bank.Mix(c.velocity);
        EXPECT_EQ(buffer[0], c.expected) << "velocity " << c.velocity;
        // Far into the buffer the choice still holds; 200000 frames are more than the buffer, so
        // no loop wrap comes before this.
        EXPECT_EQ(buffer[100000], c.expected) << "velocity " << c.velocity;
    }
}

TEST_F(AuditionTest, AtMostTwelveLayersAndOnlyThoseWithASampleTakeSlots) {
    Bank bank;
    bank.AddEntry("Ghost"); // not in the layer file: a warning, no slot
    bank.layers.SetLayer("Empty", std::make_unique<CLayer>());
    bank.AddEntry("Empty"); // maps no key: no slot, no message
    for (int i = 1; i <= 14; ++i)
        bank.AddLayer(Constant(int16_t(i), 1000, true));
    std::vector<int16_t> buffer = bank.Mix();
    EXPECT_EQ(FilledSlots(bank.mix), kAuditionSlots);
    // Had the two entries without a sample used up slots, only 1 to 10 would sound and the sum
    // would be 55.
    EXPECT_EQ(buffer[0], 78); // 1 + 2 + ... + 12; layers 13 and 14 do not sound
    EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{"Warning: Ghost does not exist"}));
}

TEST_F(AuditionTest, LoopedSampleFillsTheBufferAndUnloopedShortOneLeavesSilence) {
    Bank looped;
    looped.AddLayer(Constant(500, 1000, true));
    std::vector<int16_t> a = looped.Mix();
    EXPECT_EQ(a[0], 500);
    EXPECT_EQ(a[kAuditionFrames - kAuditionFadeFrames - 1], 500);

    Bank shortOne;
    shortOne.AddLayer(Constant(500, 1000, false));
    std::vector<int16_t> b = shortOne.Mix();
    // A thousand frames without a loop render to 999, so 998 is the last one that sounds.
    EXPECT_EQ(b[998], 500);
    for (size_t i = 999; i < b.size(); ++i)
        ASSERT_EQ(b[i], 0) << "frame " << i;
}

TEST_F(AuditionTest, PatchWithoutLayersIsSilence) {
    Bank bank;
    std::vector<int16_t> buffer = bank.Mix();
    EXPECT_EQ(buffer, std::vector<int16_t>(kAuditionFrames, 0));
}

TEST_F(AuditionTest, SumSaturatesAtTheSixteenBitLimits) {
    struct Case {
        int16_t a, b, expected;
    } cases[] = {{30000, 30000, 32767}, {-30000, -30000, -32768}, {30000, -30000, 0}};
    // A sum of 60000 kept in 16 bits would wrap to -5536; it has to be held at 32767.
    for (const Case& c : cases) {
        Bank bank;
        bank.AddLayer(Constant(c.a, 1000, true));
        bank.AddLayer(Constant(c.b, 1000, true));
        EXPECT_EQ(bank.Mix()[10], c.expected) << c.a << " + " << c.b;
    }
}

TEST_F(AuditionTest, LastTwentySamplesFadeOut) {
    Bank negative;
    negative.AddLayer(Constant(-1000, 1000, true));
    Bank plain;
    plain.AddLayer(Constant(1000, 1000, true));
    std::vector<int16_t> buffer = plain.Mix();
    std::vector<int16_t> down = negative.Mix();
    const uint32_t first = kAuditionFrames - kAuditionFadeFrames;
    EXPECT_EQ(buffer[first - 1], 1000);
    for (int i = 0; i < kAuditionFadeFrames; ++i) {
        // Multiplied before dividing, as (19 - i) / 20 alone would be 0 in integers. The fade goes
        // 950, 900, and so on down to 0 at the last sample.
        EXPECT_EQ(buffer[first + i], 1000 * (19 - i) / 20) << i;
        EXPECT_EQ(down[first + i], -1000 * (19 - i) / 20) << i; // toward zero
    }
    EXPECT_EQ(buffer.back(), 0);
}

TEST_F(AuditionTest, EnvelopeIsTakenOncePerHundredSamples) {
    Bank bank;
    CLayerParams& entry = bank.AddLayer(Constant(10000, 1000, true));
    entry.envelope.SetPoint(0, 0, -30);
    entry.envelope.SetPoint(1, 1000, 0); // rises over one second, in dB
    std::vector<int16_t> buffer = bank.Mix();
    CEnvelope expected;
    expected.Assign(entry.envelope);
    expected.Prepare(44100, true);
    for (uint32_t block : {0u, 100u, 4400u, 44000u, 100000u}) {
        const float e = expected.GetLevel(block, kAuditionFrames);
        // Worked out in float before truncating; in double the product could fall on the other
        // side of a whole number and differ by one.
        const int16_t v = int16_t(float(10000) * 1.0f * e);
        // The level rises over the first 44100 samples, yet all 100 samples of a block must equal
        // the value at the block's start.
        for (uint32_t i = block; i < block + 100; ++i)
            ASSERT_EQ(buffer[i], v) << "sample " << i;
    }
    EXPECT_LT(buffer[0], buffer[4400]);
}

TEST_F(AuditionTest, KeyRoutingsScaleTheGain) {
    // Velocity to volume: 0 dB at 127 down to -24 dB at 0, linear in between.
    Bank bank;
    CLayerParams& entry = bank.AddLayer(Constant(4000, 1000, true));
    CNoteOnRoutingItem* item = entry.keyRoutings.Add();
    item->SetSource(CNoteOnRoutingItem::kVelocity);
    item->SetDestination(CNoteOnRoutingItem::kVolume);
    item->SetCurvePoint(0, 0, -24);
    item->SetCurvePoint(1, 127, 0);
    std::vector<int16_t> loud = bank.Mix(127);
    // At velocity 1 the curve gives -24 + 24 / 127, about -23.8 dB, which is close to a sixteenth
    // of 4000; an eighth is a loose upper bound.
    std::vector<int16_t> quiet = bank.Mix(1);
    EXPECT_EQ(loud[0], 4000);
    EXPECT_LT(quiet[0], loud[0] / 8);
    EXPECT_GT(quiet[0], 0);
}

TEST_F(AuditionTest, RenditionsAreKeptForTheKeyAndMadeAgainForAnotherKey) {
    Bank bank;
    bank.AddLayer(KeySample({100, 200, 300, 400, 500}));
    bank.Mix(100, kKey);
    // A plain pointer, good for comparing addresses only: the slot holds the rendition and
    // replaces it when the key changes.
    const CSampleDoc* first = bank.mix.Slots()[0].rendition.get();
    bank.Mix(30, kKey); // velocity only: the same renditions
    EXPECT_EQ(bank.mix.Slots()[0].rendition.get(), first);
    EXPECT_EQ(bank.mix.RenderedKey(), kKey);
    bank.Mix(100, kKey + 12);
    EXPECT_EQ(bank.mix.RenderedKey(), kKey + 12);
    EXPECT_EQ(bank.mix.Slots()[0].rendition->frames, 2u); // an octave up: half as long
    bank.mix.Invalidate();
    EXPECT_NE(bank.mix.RenderedKey(), kKey + 12);
}

TEST_F(AuditionTest, TransposeOfTheLayerShiftsTheRenditionKey) {
    Bank bank;
    bank.AddLayer(Sample({0, 10, 20, 30, 40, 50, 60, 70, 80}, 44100, KeyToFrequency(48)));
    bank.layers.FindLayer("L0", false)->transpose = -12;
    // 60 - 12 = 48 is the sample's own pitch, so the step is 1; without the transpose it would be
    // 2 and the values 0, 20, 40, 60. Nine frames give eight, so the ninth value is silence.
    std::vector<int16_t> buffer = bank.Mix(100, kKey); // renders at key 48: copied
    EXPECT_EQ(std::vector<int16_t>(buffer.begin(), buffer.begin() + 9),
              (std::vector<int16_t>{0, 10, 20, 30, 40, 50, 60, 70, 0}));
}

TEST_F(AuditionTest, MissingLayerFileIsReportedAndGivesAnEmptyDocument) {
    auto doc = LoadAuditionLayers("/nonexistent/Hx.lay");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->Layers().empty());
    EXPECT_EQ(prompts_.Texts(),
              (std::vector<std::string>{"The layer file, /nonexistent/Hx.lay, is missing.  "
                                        "Layer names will not be available."}));
}

TEST_F(AuditionTest, MalformedLayerFileGivesTheMessageOfItsFaultThenTheMissingOne) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* fault; // "" for a fault that is passed over
    } cases[] = {
        {"back reference to nothing",
         {0x01, 0x00, 0x01, 'A', 0x05, 0x00},
         "Error loading layer file: bad file format"},
        {"wrong class",
         {0x01, 0x00, 0x01, 'A', 0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C', 'L', 'a', 'y', 'e', 'r'},
         "Error loading layer file: bad object type"},
        {"cut short", {0x00, 0x00, 0x01}, ""},
    };
    test::TempFolder folder;
    const std::string path = folder.File("Hx.lay");
    const std::string missing =
        "The layer file, " + path + ", is missing.  Layer names will not be available.";
    for (const Case& c : cases) {
        // The recorder belongs to the fixture and lasts through all cases, so messages of the case
        // before must go first.
        prompts_.Clear();
        test::WriteFile(path, std::string(c.bytes.begin(), c.bytes.end()));
        auto doc = LoadAuditionLayers(path);
        ASSERT_TRUE(doc) << c.what;
        EXPECT_TRUE(doc->Layers().empty() && doc->Samples().empty()) << c.what;
        std::vector<std::string> expected;
        // A fault with a message of its own is told first, and the missing-file message follows in
        // every case.
        if (*c.fault) expected.push_back(c.fault);
        expected.push_back(missing);
        EXPECT_EQ(prompts_.Texts(), expected) << c.what;
    }
}

} // namespace
} // namespace hx
