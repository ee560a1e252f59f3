/*
 * Describes the job's settings in one constant table and reads their values from a profile.
 * Lookups go by id, which indexes the table directly, or by key text, which searches it. The two
 * read functions find the row first, then use its section, key and default to query the profile,
 * so a setting's storage place and limits are stated in its row alone.
 */
#include "engine/job_settings.h"

#include "platform/profile.h"
#include "platform/system.h"

#include <algorithm>
#include <cstring>

namespace hx {
namespace {

// The limits are 64 bits wide so that one comparison serves both the unsigned settings, up to
// 4294967295, and the signed ones, down to -2147483648.
constexpr int64_t kU32Max = 4294967295LL;
constexpr int64_t kI32Min = -2147483648LL;
constexpr int64_t kI32Max = 2147483647LL;

using T = SettingType;
using K = JobKey;

// GetJobSetting uses the numeric value of the id as the index, so the rows must stand in the order
// of JobKey. A new row in the wrong place would shift the settings after it.
const JobSetting kTable[kJobSettingCount] = {
    {K::MaximumSampleCache, kConstants, "MaximumSampleCache", T::Unsigned, 8000000, 0, kU32Max, "",
     "Maximum sample cache (bytes)"},
    // A buffer holds at least one stereo frame, a second at least one sample, a control
    // step at least one frame: with less a render produces nothing.
    {K::OutputBufferSize, kConstants, "OutputBufferSize", T::Unsigned, 44100, 0, kU32Max, "",
     "Output buffer size (bytes)", 2},
    // Within what a WAV header states: the byte rate of 4 × 384000 fits its 32 bits.
    {K::OutputSampleRate, kConstants, "OutputSampleRate", T::Unsigned, 44100, 8000, 384000, "",
     "Output sample rate (Hz)"},
    {K::Granularity, kConstants, "Granularity", T::Int, 44, kI32Min, kI32Max, "",
     "Granularity (samples)", 1},
    {K::AttenuatorDB, kConstants, "AttenuatorDB", T::Int, 12, kI32Min, kI32Max, "",
     "Base attenuation (dB)"},
    {K::DefaultBendRange, kConstants, "DefaultBendRange", T::Int, 4, 0, 127, "",
     "Default bend range (half steps)"},
    {K::StereoOut, kConstants, "StereoOut", T::Bool, 1, 0, 1, "", "Stereo output"},
    {K::StrictBufferLocking, kConstants, "StrictBufferLocking", T::Bool, 0, 0, 1, "",
     "Strict locking (realtime)"},
    {K::ResampleMethod, kConstants, "ResampleMethod", T::Choice, 0, 0, 2, "", "Resampling"},
    {K::MaxVoices, kConstants, "MaxVoices", T::Unsigned, 1024, 1, 100000, "", "Maximum voices"},
    {K::OutPath, kDefaults, "OutPath", T::String, 0, 0, 0, "", "Output (.WAV)"},
    {K::PatchPath, kDefaults, "PatchPath", T::String, 0, 0, 0, "Hx.pat", "Patch (.PAT)"},
    {K::LayerPath, kDefaults, "LayerPath", T::String, 0, 0, 0, "Hx.lay", "Layer (.LAY)"},
    {K::StartMeasure, "", "StartMeasure", T::Int, 1, 1, 999999, "", "Start measure"},
    {K::StartBeat, "", "StartBeat", T::Int, 1, 1, 999999, "", "Start beat"},
    {K::StartTick, "", "StartTick", T::Int, 0, 0, 999999, "", "Start tick"},
    {K::EndMeasure, "", "EndMeasure", T::Int, 1, 1, 999999, "", "End measure"},
    {K::EndBeat, "", "EndBeat", T::Int, 1, 1, 999999, "", "End beat"},
    {K::EndTick, "", "EndTick", T::Int, 0, 0, 999999, "", "End tick"},
    {K::EotPadding, "", "EotPadding", T::Unsigned, 1000, 0, kU32Max, "", "EOT padding (ms)"},
    // Empty: channel 10 takes its patches from the patch file like every other channel.
    {K::PercussionPath, kFiles, "PercussionPath", T::String, 0, 0, 0, "", "Percussion patch file"},
};

} // namespace

const JobSetting* JobSettings() {
    return kTable;
}

const JobSetting& GetJobSetting(JobKey id) {
    return kTable[int(id)];
}

// The comparison is exact, including case, and an unknown key gives null.
const JobSetting* FindJobSetting(std::string_view key) {
    for (const JobSetting& s : kTable)
        if (key == s.key) return &s;
    return nullptr;
}

std::string DefaultText(const JobSetting& s) {
    // These two defaults are bare file names, completed with the program's folder on each call;
    // other rows return their text unchanged.
    if (s.id == K::PatchPath || s.id == K::LayerPath) return JoinPath(ProgramFolder(), s.text);
    return s.text;
}

bool InRange(const JobSetting& s, int64_t value) {
    return value >= s.min && value <= s.max;
}

int64_t LeastForJob(const JobSetting& s) {
    // This floor is separate from the range check on reading: Granularity accepts 0 from the
    // profile, as its min is negative, but its floor here is 1.
    return std::max(s.min, s.least);
}

int64_t ReadSetting(const Profile& profile, JobKey id) {
    const JobSetting& s = GetJobSetting(id);
    // An empty section marks a setting that is not kept in the profile, such as StartMeasure, so
    // its default is returned without a lookup.
    if (!*s.section) return s.def;
    int64_t v = profile.GetInt(s.section, s.key, s.def);
    // A value out of range is replaced by the default, not moved to the nearest limit: a stored
    // OutputSampleRate of 4000 reads as 44100, not 8000.
    return InRange(s, v) ? v : s.def;
}

std::string ReadSettingText(const Profile& profile, JobKey id) {
    const JobSetting& s = GetJobSetting(id);
    if (!*s.section) return DefaultText(s);
    // Text settings have no range check; what the profile returns is passed on as it is.
    return profile.GetString(s.section, s.key, DefaultText(s));
}

} // namespace hx
