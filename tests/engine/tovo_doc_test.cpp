// The job document: initial values, the settings read from the "Hx" profile, the
// attenuation factor, and loading the instrument bank with its messages.
#include "bank_builder.h"
#include "midi_builder.h"
#include "temp_folder.h"

#include "engine/job_settings.h"
#include "engine/job_values.h"
#include "engine/tovo_doc.h"
#include "objects/layer_doc.h"
#include "objects/patch_doc.h"
#include "platform/profile.h"
#include "platform/prompts.h"
#include "platform/tokens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace hx {
namespace {

// Runs CTovoDoc against settings, bank and song data that each test makes for itself. ScopedEnv
// points two environment variables at the fixture's fresh folders, and from these come the profile
// and the default bank paths. A test writes its profile or bank files before it constructs the
// document, because the constructor reads the profile and, unless told Bank::Skip, loads the bank;
// getters and recorded prompts then show the outcome. The environment belongs to the whole
// process, so two of these fixtures must not be alive at once.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // may not survive a change to the environment. Both assignments hang on the if through the
        // comma.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            // A variable that was unset before is removed again, because setting it to an empty
            // string would leave it defined.
            unsetenv(name_);
        }
    }

private:
    // Just the pointer is kept and the destructor uses it again, so the name must outlive this
    // object; the string literals passed below do.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// Every test gets its own settings folder and program folder.
class TovoDocTest : public ::testing::Test {
protected:
    // Declaration order matters: the folders must exist before the ScopedEnv members take their
    // paths. Destruction runs in reverse, so the environment is restored before the folders go.
    test::TempFolder config_, program_;
    ScopedEnv configEnv_{"HARMOLITH_CONFIG_DIR", config_.Path()};
    ScopedEnv programEnv_{"HARMOLITH_PROGRAM_DIR", program_.Path()};
    RecordingPrompts prompts_;
    // Declared after prompts_, which it refers to, so that it is destroyed first.
    ScopedPrompts scoped_{prompts_};
};

TEST_F(TovoDocTest, NoProfileGivesTheDefaultsAndLooksForTheBankBesideTheProgram) {
    CTovoDoc doc;
    const std::string lay = program_.File("Hx.lay"), pat = program_.File("Hx.pat");
    // The whole list is compared, so this fixes the exact texts, their number and their order,
    // with the layer file tried before the patch file.
    EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{"Error opening layer file " + lay,
                                                          "Error opening patch file" + pat}));
    EXPECT_EQ(doc.LayerDoc(), nullptr);
    EXPECT_EQ(doc.PatchDoc(), nullptr);
    EXPECT_EQ(doc.LayerPath(), lay);
    EXPECT_EQ(doc.PatchPath(), pat);
    EXPECT_EQ(doc.OutputPath(), "");

    EXPECT_EQ(doc.MaximumSampleCache(), 8000000u);
    EXPECT_EQ(doc.OutputBufferSize(), 44100u);
    EXPECT_EQ(doc.OutputSampleRate(), 44100u);
    EXPECT_EQ(doc.Granularity(), 44);
    EXPECT_EQ(doc.AttenuatorDB(), 12);
    EXPECT_EQ(doc.AttenuationFactor(), 0.25f);
    EXPECT_EQ(doc.DefaultBendRange(), 4);
    EXPECT_TRUE(doc.StereoOut());
    EXPECT_FALSE(doc.StrictBufferLocking());
    EXPECT_EQ(doc.ResampleMethod(), 0);

    EXPECT_FALSE(doc.HasMidiFile());
    EXPECT_EQ(doc.TrackCount(), 0);
    EXPECT_EQ(doc.EotPadding(), 1000u);
    EXPECT_EQ(doc.NotesCounter(), 0u);
    EXPECT_EQ(doc.MemoryCounter(), 0u);
    EXPECT_EQ(doc.TrackMask(), 0u);
    EXPECT_EQ(doc.TrackMode(), 0);
    EXPECT_EQ(doc.StartSample(), 0u);
    EXPECT_EQ(doc.EndSample(), 0u);
    // Measures and beats count from 1 and ticks from 0, so 1:1:0 is the very start of the song and
    // agrees with sample 0.
    for (Mbt m : {doc.StartMbt(), doc.EndMbt()}) {
        EXPECT_EQ(m.measure, 1);
        EXPECT_EQ(m.beat, 1);
        EXPECT_EQ(m.tick, 0);
    }
    // Progress can be asked for track numbers 0 to 63 even while the document has no tracks, and
    // each answer is zero.
    for (int t = 0; t < 64; ++t) {
        EXPECT_EQ(doc.ProgressOf(t), 0u);
    }
    EXPECT_FALSE(doc.Busy());
    EXPECT_FALSE(doc.SoundOn());
    EXPECT_FALSE(doc.ShowCache());
    EXPECT_TRUE(doc.RealtimePossible());
    EXPECT_FALSE(doc.HasRealtimeThread());
    // These are assertions because the checks below dereference both tokens.
    ASSERT_NE(doc.BufferToken(0), nullptr);
    ASSERT_NE(doc.BufferToken(1), nullptr);
    EXPECT_EQ(doc.BufferToken(0)->Name(), "TovoBuf0");
    EXPECT_EQ(doc.BufferToken(1)->Name(), "TovoBuf1");
    EXPECT_EQ(doc.BufferToken(0)->Count(), 1);
    // Looking a token up by name yields the very object the document holds, not a second one with
    // the same name.
    EXPECT_EQ(FindToken("TovoBuf1").get(), doc.BufferToken(1));
}

// Each case stores one key and reads it back twice, directly through ReadSetting and through a new
// document.
TEST_F(TovoDocTest, ReadsTheProfileAndRefusesValuesOutOfRange) {
    struct Case {
        const char* key;
        // Needs 64 bits: the case 4294967296 is 2 to the 32nd, which would turn into 0 in a 32-bit
        // field before the range check could see it.
        int64_t stored;
        // A refused value gives way to the default and is not clamped to the nearest limit: a bend
        // range of 128 reads as 4, not 127.
        int64_t read;
    } cases[] = {
        {"MaximumSampleCache", 123, 123},
        {"MaximumSampleCache", -1, 8000000},
        {"OutputBufferSize", 8192, 8192},
        {"OutputSampleRate", 22050, 22050},
        {"OutputSampleRate", 4294967296, 44100},
        {"Granularity", -5, -5},
        {"AttenuatorDB", -6, -6},
        {"DefaultBendRange", 127, 127},
        {"DefaultBendRange", 128, 4},
        {"StereoOut", 0, 0},
        {"StereoOut", 2, 1},
        {"StrictBufferLocking", 1, 1},
        {"ResampleMethod", 2, 2},
        {"ResampleMethod", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.stored));
        Profile profile(kProfileName);
        ASSERT_TRUE(profile.WriteInt(kConstants, c.key, c.stored));
        // A second Profile object does the reading, so the value must already be visible outside
        // the one that wrote it.
        EXPECT_EQ(ReadSetting(Profile(kProfileName), FindJobSetting(c.key)->id), c.read);
        CTovoDoc doc(CTovoDoc::Bank::Skip);
        // The entries must stand in the order of the JobKey ids, counted from 0, because the id is
        // the index used below. A key inserted among these nine needs its getter at the same place
        // here.
        const int64_t values[] = {
            doc.MaximumSampleCache(), doc.OutputBufferSize(),    doc.OutputSampleRate(),
            doc.Granularity(),        doc.AttenuatorDB(),        doc.DefaultBendRange(),
            doc.StereoOut(),          doc.StrictBufferLocking(), doc.ResampleMethod()};
        EXPECT_EQ(values[int(FindJobSetting(c.key)->id)], c.read);
        // Removes the stored key, so that the next case starts from defaults again.
        std::remove(profile.Path().c_str());
    }
}

TEST_F(TovoDocTest, SettingsTableIsInTheOrderOfItsKeys) {
    for (int i = 0; i < kJobSettingCount; ++i) {
        const JobSetting& s = JobSettings()[i];
        EXPECT_EQ(int(s.id), i) << s.key;
        // Comparing addresses shows that the search returns the table's own entry. It also catches
        // a duplicated key, since one search can't return both entries.
        EXPECT_EQ(FindJobSetting(s.key), &s);
        if (s.type != SettingType::String) {
            // A default outside its own range would itself be refused on reading, leaving nothing
            // valid to fall back on.
            EXPECT_TRUE(InRange(s, s.def)) << s.key;
        }
    }
    EXPECT_EQ(FindJobSetting("NoSuchKey"), nullptr);
    const JobSetting& bend = GetJobSetting(JobKey::DefaultBendRange);
    EXPECT_FALSE(InRange(bend, 128));
    EXPECT_FALSE(InRange(bend, -1));
    // The default paths can't be constants in the table, as this one depends on the program folder
    // set at run time.
    EXPECT_EQ(DefaultText(GetJobSetting(JobKey::PatchPath)), program_.File("Hx.pat"));
    EXPECT_EQ(DefaultText(GetJobSetting(JobKey::OutPath)), "");
    // The range and the padding are never stored: they always start at their defaults.
    Profile profile(kProfileName);
    profile.WriteInt("", "EotPadding", 5);
    EXPECT_EQ(ReadSetting(Profile(kProfileName), JobKey::EotPadding), 1000);
    EXPECT_EQ(ReadSetting(Profile(kProfileName), JobKey::StartMeasure), 1);
}

TEST_F(TovoDocTest, PathsComeFromTheDefaultsSection) {
    Profile profile(kProfileName);
    profile.WriteString(kDefaults, "OutPath", "/tmp/out.wav");
    profile.WriteString(kDefaults, "LayerPath", "");
    profile.WriteString(kDefaults, "PatchPath", program_.File("none.pat"));
    CTovoDoc doc;
    EXPECT_EQ(doc.OutputPath(), "/tmp/out.wav");
    // A stored empty path counts as a value, so the default beside the program doesn't replace it.
    EXPECT_EQ(doc.LayerPath(), "");
    // An empty layer path loads nothing and says nothing.
    EXPECT_EQ(prompts_.Texts(),
              std::vector<std::string>{"Error opening patch file" + program_.File("none.pat")});
}

TEST_F(TovoDocTest, ConstantsWrittenAreReadBack) {
    {
        // The inner scope ends this document before the next is made, so the values can reach the
        // second one only through the profile. All nine differ from their defaults, so a constant
        // that WriteConstants left out would show up as a default below.
        CTovoDoc doc(CTovoDoc::Bank::Skip);
        doc.SetOutputSampleRate(48000);
        doc.SetOutputBufferSize(1000);
        doc.SetGranularity(10);
        doc.SetAttenuatorDB(6);
        doc.SetDefaultBendRange(2);
        doc.SetStereoOut(false);
        doc.SetStrictBufferLocking(true);
        doc.SetResampleMethod(1);
        doc.SetMaximumSampleCache(5000);
        doc.WriteConstants();
    }
    CTovoDoc doc(CTovoDoc::Bank::Skip);
    EXPECT_EQ(doc.OutputSampleRate(), 48000u);
    EXPECT_EQ(doc.OutputBufferSize(), 1000u);
    EXPECT_EQ(doc.Granularity(), 10);
    EXPECT_EQ(doc.AttenuatorDB(), 6);
    // The factor is not stored by itself; it follows from the 6 dB read back.
    EXPECT_EQ(doc.AttenuationFactor(), 0.5f);
    EXPECT_EQ(doc.DefaultBendRange(), 2);
    EXPECT_FALSE(doc.StereoOut());
    EXPECT_TRUE(doc.StrictBufferLocking());
    EXPECT_EQ(doc.ResampleMethod(), 1);
    EXPECT_EQ(doc.MaximumSampleCache(), 5000u);
}

TEST_F(TovoDocTest, AttenuationFactorFollowsItsDecibels) {
    CTovoDoc doc(CTovoDoc::Bank::Skip);
    // Each 6 dB halves the factor, which makes it 2 to the power of -dB/6: 12 gives 1/4, 96 gives
    // 2 to the -16th, and -6 doubles. The usual 20 dB per decade would give about 0.2512 for 12
    // and fail these exact comparisons.
    const struct {
        int db;
        float factor;
    } cases[] = {{12, 0.25f}, {0, 1.0f},          {6, 0.5f},
                 {-6, 2.0f},  {96, 1.0f / 65536}, {3, 0.70710677f}};
    for (const auto& c : cases) {
        doc.SetAttenuatorDB(c.db);
        EXPECT_EQ(doc.AttenuatorDB(), c.db);
        EXPECT_EQ(doc.AttenuationFactor(), c.factor) << c.db;
    }
}

TEST_F(TovoDocTest, TrackMaskKeepsNoBitsAtOrAboveTheTrackCount) {
    CTovoDoc doc(CTovoDoc::Bank::Skip);
    doc.SetTrackMask(0xFF);
    EXPECT_EQ(doc.TrackMask(), 0u); // no MIDI file: no tracks
    test::MidiBuilder midi;
    for (int i = 0; i < 3; ++i)
        midi.AddTrack().EndOfTrack();
    test::WriteFile(program_.File("three.mid"), midi.Build());
    ASSERT_TRUE(doc.OnOpenDocument(program_.File("three.mid")));
    // Opening a song selects the tracks after the first, so three tracks give 110 in binary.
    EXPECT_EQ(doc.TrackMask(), 0b110u);
    doc.SetTrackMask(0xFF);
    // Track 0 can still be switched on by hand; bits 3 to 7 of 0xFF are dropped because the song
    // has three tracks.
    EXPECT_EQ(doc.TrackMask(), 0b111u);
}

TEST_F(TovoDocTest, ABrokenLayerFileLeavesNoLayerDocumentWhileThePatchFileLoads) {
    test::BankBuilder bank(program_);
    test::BankBuilder::AddEntry(bank.AddPatch(0), "Main");
    bank.AddLayer("Main");
    bank.Save();
    {
        CTovoDoc doc;
        EXPECT_TRUE(prompts_.Texts().empty());
        EXPECT_NE(doc.LayerDoc(), nullptr);
        EXPECT_NE(doc.PatchDoc(), nullptr);
    }
    // A layer file that is not there.
    std::string layer = test::ReadFile(bank.LayerPath());
    // The file's bytes were read first, since the shortened copies and the final restored file are
    // made from them.
    std::remove(bank.LayerPath().c_str());
    {
        CTovoDoc doc;
        EXPECT_EQ(prompts_.Texts(),
                  std::vector<std::string>{"Error opening layer file " + bank.LayerPath()});
        EXPECT_EQ(doc.LayerDoc(), nullptr);
        EXPECT_NE(doc.PatchDoc(), nullptr);
    }
    // A layer file cut short: the half-read document is dropped, nothing about the patch
    // file is said.
    test::WriteFile(bank.LayerPath(), layer.substr(0, layer.size() / 2));
    // Drops the message of the previous document, so that the checks below see this load alone.
    prompts_.Clear();
    {
        CTovoDoc doc;
        EXPECT_EQ(doc.LayerDoc(), nullptr);
        EXPECT_NE(doc.PatchDoc(), nullptr);
        // What the reader says about the layer file may depend on where the cut falls, so the test
        // just requires that no message mentions the patch file.
        for (const std::string& m : prompts_.Texts()) {
            EXPECT_EQ(m.find("patch"), std::string::npos) << m;
        }
    }
    // Cut inside its first word the archive ends early, a fault that shows no message.
    test::WriteFile(bank.LayerPath(), layer.substr(0, 1));
    prompts_.Clear();
    {
        CTovoDoc doc;
        EXPECT_EQ(doc.LayerDoc(), nullptr);
        EXPECT_NE(doc.PatchDoc(), nullptr);
        EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{});
    }
    // Loading again from Settings replaces the documents.
    test::WriteFile(bank.LayerPath(), layer);
    prompts_.Clear();
    CTovoDoc doc;
    ASSERT_NE(doc.LayerDoc(), nullptr);
    doc.SetLayerPath(program_.File("other.lay"));
    doc.LoadLayerFile();
    // A failed load leaves no layer document at all; the one loaded before does not stay in use
    // under the new path.
    EXPECT_EQ(doc.LayerDoc(), nullptr);
    EXPECT_EQ(prompts_.Texts(),
              std::vector<std::string>{"Error opening layer file " + program_.File("other.lay")});
}

} // namespace
} // namespace hx

namespace hx {
namespace {

TEST_F(TovoDocTest, GivenValuesLeaveTheProfileAlone) {
    Profile profile(kProfileName);
    ASSERT_TRUE(profile.WriteInt(kConstants, "OutputSampleRate", 22050));
    ASSERT_TRUE(profile.WriteInt(kConstants, "MaximumSampleCache", 123));
    ASSERT_TRUE(profile.WriteString(kDefaults, "OutPath", "/tmp/profile.wav"));
    // Proves that the profile really holds 22050, so the 44100 below can only mean that the
    // document ignored it.
    EXPECT_EQ(ReadJobValues(Profile(kProfileName)).sampleRate, 22050u);

    CTovoDoc doc(DefaultJobValues(), CTovoDoc::Bank::Skip);
    EXPECT_EQ(doc.OutputSampleRate(), 44100u);
    EXPECT_EQ(doc.MaximumSampleCache(), 8000000u);
    EXPECT_EQ(doc.OutputPath(), "");
    EXPECT_EQ(doc.PatchPath(), program_.File("Hx.pat"));
    // Nothing of the document's goes back into the profile either.
    doc.SetOutputSampleRate(8000);
    ApplyJobValues(doc, JobValuesOf(doc));
    // Still the rate stored at the start, neither the 8000 set on the document nor the fallback 0
    // passed here.
    EXPECT_EQ(Profile(kProfileName).GetInt(kConstants, "OutputSampleRate", 0), 22050);
}

TEST_F(TovoDocTest, AppliedValuesReadTheSongAgainAtANewRate) {
    test::MidiBuilder midi(1, 96);
    // 500000 microseconds per quarter note is 120 per minute; with 96 ticks to the quarter, the
    // note's 192 ticks last one second.
    midi.AddTrack().Tempo(0, 500000).EndOfTrack();
    midi.AddTrack().NoteOn(0, 0, 60, 100).NoteOff(192, 0, 60).EndOfTrack();
    const std::string bytes = midi.Build();
    // The span only views the string's bytes, so the string must stay alive and unchanged while
    // the span is in use.
    const std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size());
    CTovoDoc doc(DefaultJobValues(), CTovoDoc::Bank::Skip);
    ASSERT_TRUE(doc.OpenSong(span, config_.File("song.mid")));
    EXPECT_EQ(doc.SongLength(), 44100u); // two quarter notes at 120 per minute
    EXPECT_EQ(doc.TrackMask(), 0b10u);
    // The song was opened from memory, so its path gets a file only now, before the new rate makes
    // ApplyJobValues read the song again.
    test::WriteFile(config_.File("song.mid"), bytes);

    JobValues v = JobValuesOf(doc);
    v.sampleRate = 22050;
    // Measure 1, beat 2, tick 0 lies one quarter note after the start, which is half a second:
    // 22050 / 2 = 11025 samples.
    v.endMeasure = 1, v.endBeat = 2, v.endTick = 0;
    v.trackMask = ~uint64_t{0};
    ApplyJobValues(doc, v);
    EXPECT_EQ(doc.SongLength(), 22050u);
    EXPECT_EQ(doc.Track(1).events[0].duration, 22050u);
    EXPECT_EQ(doc.EndSample(), 11025u); // one beat, at the new rate
    EXPECT_EQ(doc.TrackMask(), 0b11u);  // only the song's tracks

    // Sample positions taken as they are.
    v = JobValuesOf(doc);
    // With this off, the sample numbers win over the measure positions still held in v, which
    // would put the end back at 11025.
    v.rangeFromMbt = false;
    v.startSample = 7;
    v.endSample = 9;
    ApplyJobValues(doc, v);
    EXPECT_EQ(doc.StartSample(), 7u);
    EXPECT_EQ(doc.EndSample(), 9u);
}

TEST_F(TovoDocTest, BytesThatAreNoSongLeaveNoSong) {
    // The fourth letter differs from the "MThd" that opens a standard MIDI file.
    const uint8_t junk[] = {'M', 'T', 'h', 'x', 0, 0};
    CTovoDoc doc(DefaultJobValues(), CTovoDoc::Bank::Skip);
    EXPECT_FALSE(doc.OpenSong(junk, "junk.mid"));
    EXPECT_FALSE(doc.HasMidiFile());
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Not a standard MIDI file"});
}

} // namespace
} // namespace hx

namespace hx {
namespace {

TEST_F(TovoDocTest, ABankMadeInMemoryTakesThePlaceOfTheFiles) {
    CTovoDoc doc(DefaultJobValues(), CTovoDoc::Bank::Skip);
    doc.SetMaximumSampleCache(1234);
    auto layers = std::make_unique<CLayerDoc>();
    auto patches = std::make_unique<CPatchDoc>();
    // The plain pointers are taken before the move empties the unique_ptrs, and they show that the
    // document keeps these same objects.
    CLayerDoc* l = layers.get();
    CPatchDoc* p = patches.get();
    doc.SetBank(std::move(layers), std::move(patches));
    EXPECT_EQ(doc.LayerDoc(), l);
    EXPECT_EQ(doc.PatchDoc(), p);
    // The cache size was set before the bank was handed over, so SetBank must pass the document's
    // current limit on to the new layer document.
    EXPECT_EQ(l->CacheLimit(), 1234u);
    EXPECT_EQ(doc.PatchPath(), program_.File("Hx.pat")); // the paths stay
    EXPECT_TRUE(prompts_.Texts().empty());
}

} // namespace
} // namespace hx
