// The editor's two text reports and the figures they print. The patch report ("PATCHES.TXT")
// lists every patch with its layer entries, envelopes, routings and crossfades; the samples
// report ("SAMPLES.TXT") measures samples: pitch, length, level, attack times, peak and loop.
// Both texts end their lines with CR LF; the editor and the command line write the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hx {

class CLayer;
class CLayerDoc;
class CPatchDoc;
class CSample;
class CSampleDoc;

inline constexpr const char* kPatchReportFile = "PATCHES.TXT";
inline constexpr const char* kSamplesReportFile = "SAMPLES.TXT";

// The whole patch report: programs 0 to 127 in ascending order.
std::string PatchReportText(const CPatchDoc& doc);

// One sample of the samples report, under the name it is listed by.
struct ReportSample {
    std::string name;
    const CSample* sample = nullptr;
};

// Every sample entry of the document.
std::vector<ReportSample> AllReportSamples(const CLayerDoc& doc);
// The samples a layer maps: keys 0 to 127, a key's sample taken unless it is the sample
// taken just before (so a sample mapped on keys apart is listed once per run).
std::vector<ReportSample> LayerReportSamples(const CLayer& layer);
// By name, ignoring case; equal names keep their order.
void SortReportSamples(std::vector<ReportSample>& samples);

// The attack figures of a sample's play range at a reference level (dB).
struct AttackFigures {
    std::array<int64_t, 4> thresholds{}; // for -24, -18, -12 and -6 dB
    std::array<uint32_t, 4> frames{};    // attack frame of each threshold reached
    int reached = 0;                     // thresholds reached, in order
    int32_t peak = 0;                    // largest absolute value (-32768 counts as 32768)
};
AttackFigures MeasureAttack(const CSampleDoc& doc, int level);

// One sample's block of the report for a loaded document.
std::string SampleReportBlock(const std::string& name, const std::string& path, int level,
                              const CSampleDoc& doc, const std::string& pitchText);
// The block of a sample whose file could not be loaded.
std::string SampleErrorBlock(const std::string& name, const std::string& path);

// The whole samples report: sorts the samples, loads each path as the document opens sample
// files (CSampleDoc::Load, with its own messages, not through the cache) and writes its
// block. pitchText turns a pitch in Hz into its text ("" for 0).
using PitchTextFunction = std::function<std::string(double)>;
std::string SamplesReportText(std::vector<ReportSample> samples, const CLayerDoc& doc,
                              const PitchTextFunction& pitchText);

// Writes a report's bytes to path (through a temporary file). False, after showing
// "Error opening output file " + fileName, when the file cannot be written.
bool WriteReportFile(const std::string& path, const std::string& fileName, const std::string& text);

} // namespace hx
