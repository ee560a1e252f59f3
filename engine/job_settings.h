// The table of the renderer's job settings: the values stored in the "Hx" profile (sections
// "Constants", "Defaults" and "Files") and the job values that are never stored (the range and the
// EOT padding), each with its type, default and accepted range. Reading the profile, the
// settings sheet's field checks and the command line's flags all use this one table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hx {

class Profile;

enum class SettingType {
    Unsigned, // 32-bit unsigned
    Int,      // 32-bit signed
    Bool,     // 0 or 1
    Choice,   // one of min .. max (radio buttons)
    String,
};

enum class JobKey : int {
    MaximumSampleCache,
    OutputBufferSize,
    OutputSampleRate,
    Granularity,
    AttenuatorDB,
    DefaultBendRange,
    StereoOut,
    StrictBufferLocking,
    ResampleMethod,
    MaxVoices,
    OutPath,
    PatchPath,
    LayerPath,
    StartMeasure,
    StartBeat,
    StartTick,
    EndMeasure,
    EndBeat,
    EndTick,
    EotPadding,
    PercussionPath,
    Count
};

struct JobSetting {
    JobKey id;
    const char* section; // "" for a value that is not stored
    const char* key;     // profile key (or the value's name when not stored)
    SettingType type;
    int64_t def; // numeric default
    int64_t min;
    int64_t max;
    const char* text;  // string default; for the bank paths the file name in the program folder
    const char* label; // the field's label in the settings sheet
    // The lowest value a render can run with, where it is above min: a smaller stored
    // value is still read as it is, but the settings sheet and the command line refuse it.
    int64_t least = INT64_MIN;
};

constexpr const char* kProfileName = "Hx";
constexpr const char* kConstants = "Constants";
constexpr const char* kDefaults = "Defaults";
constexpr const char* kFiles = "Files";

// The whole table, in the order of the enum.
const JobSetting* JobSettings();
constexpr int kJobSettingCount = int(JobKey::Count);
const JobSetting& GetJobSetting(JobKey id);
// By profile key; null when there is none.
const JobSetting* FindJobSetting(std::string_view key);

// A string setting's default: for PatchPath and LayerPath, ProgramFolder() + "/Hx.pat"
// and "/Hx.lay"; otherwise the table's text.
std::string DefaultText(const JobSetting& s);
bool InRange(const JobSetting& s, int64_t value);
// The lowest value to accept from the user: the larger of min and least.
int64_t LeastForJob(const JobSetting& s);

// The stored value, or the default when the key is missing or its value is out of range.
int64_t ReadSetting(const Profile& profile, JobKey id);
std::string ReadSettingText(const Profile& profile, JobKey id);

} // namespace hx
