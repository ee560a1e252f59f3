/*
 * Builds the patch report and the samples report as strings in memory; writing them to disk is a
 * separate last step. The patch report walks the stored patches and formats each named layer entry
 * from the data in memory. The samples report starts from a list of entries, taken from the whole
 * document or from one layer, sorts it, then loads and measures each file in turn. A file that
 * fails to load gets an error block in its place, so the rest of the report still appears.
 */
#include "objects/reports.h"

#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/routing_names.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/atomic_file.h"
#include "platform/prompts.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace hx {
namespace {

// printf into a string; every report line goes through here.
[[gnu::format(printf, 2, 3)]] void Append(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // The first pass only measures the text. It uses up args, which is why the second pass needs
    // its own copy.
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (size > 0) {
        const size_t old = out.size();
        // One character more than the text makes room for the terminating zero that vsnprintf
        // writes; the last resize cuts it off again.
        out.resize(old + size_t(size) + 1);
        std::vsnprintf(out.data() + old, size_t(size) + 1, format, again);
        out.resize(old + size_t(size));
    }
    va_end(again);
}

std::string RoutingLine(const CRoutingItem& item, bool continuous) {
    std::string source = RoutingSourceName(item.Source(), item.Controller(), continuous);
    if (source.empty()) source = "Unknown source (error)";
    std::string destination = RoutingDestinationName(item.Destination(), item.Segment());
    if (destination.empty()) destination = "Unknown destination (error)";
    std::string out;
    Append(out, "         %s to %s\r\n", source.c_str(), destination.c_str());
    // The output is printed before the input: a point with input 64 and output -6 reads " -6 @
    // 64".
    for (int i = 0; i < item.CurveCount(); ++i)
        Append(out, "            %3d @ %d\r\n", item.CurveY(i), item.CurveX(i));
    return out;
}

template <class List> void AppendRoutings(std::string& out, const List& list, bool continuous) {
    for (int i = 0; i < list.GetCount(); ++i)
        out += RoutingLine(*list.GetItem(i), continuous);
}

void AppendEntry(std::string& out, int count, const CLayerParams& entry) {
    Append(out, "   LAYER %d: %s (%d dB)\r\n", count, entry.layerName.c_str(), entry.level);
    out += "      Amplitude Envelope\r\n";
    const CEnvelope& env = entry.envelope;
    for (int i = 0; i < env.PointCount(); ++i) {
        // The low 16 bits of the time are read as signed milliseconds: 1500 prints as 1.500 and
        // 65535 as -0.001.
        const double seconds = int16_t(uint16_t(env.PointTime(i))) * 0.001;
        Append(out, "         %d dB @ %.3f sec", env.PointLevel(i), seconds);
        if (env.IsLinear(i)) out += " (linear)";
        out += "\r\n";
    }
    Append(out, "         Release length %.3f sec\r\n", env.ReleaseMs() * 0.001);
    out += "      Key Routings\r\n";
    AppendRoutings(out, entry.keyRoutings, false);
    const CXfade& xf = entry.crossfade;
    // A center of 0 stands for no crossfade, and the line is left out.
    if (xf.Center() != 0) {
        const char* method = "undefined method";
        switch (xf.GetMethod()) {
        case CXfade::kInverseSquare:
            method = "inverse square";
            break;
        case CXfade::kExponential:
            method = "exponential";
            break;
        case CXfade::kLinear:
            method = "linear";
            break;
        default:
            break;
        }
        // The radius is half the width, rounded down: a width of 9 prints as 4.
        Append(out, "      Crossfade (%s) at %d, radius %d\r\n", method, int(xf.Center()),
               int(xf.Width() >> 1));
    }
    out += "      Continuous Routings\r\n";
    AppendRoutings(out, entry.continuousRoutings, true);
}

int CompareIgnoringCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // may hold for characters beyond ASCII.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one name begins the other, the shorter comes first: "Kick" sorts before "kick2".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

std::string PatchReportText(const CPatchDoc& doc) {
    std::string out;
    for (const auto& [number, patch] : doc.Patches()) {
        if (number > 127 || !patch) continue;
        Append(out, "%03d %s\r\n   Master Level: %d dB\r\n", int(number), patch->name.c_str(),
               patch->level);
        int count = 0;
        for (const auto& entry : patch->layerParams) {
            // Counted before the test, so that printed numbers match positions in the patch: if
            // the second of three entries has no layer name, the report shows LAYER 1 and LAYER 3.
            ++count;
            if (entry && !entry->layerName.empty()) AppendEntry(out, count, *entry);
        }
    }
    return out;
}

std::vector<ReportSample> AllReportSamples(const CLayerDoc& doc) {
    std::vector<ReportSample> out;
    for (const auto& [name, sample] : doc.Samples())
        out.push_back({name, sample.get()});
    return out;
}

std::vector<ReportSample> LayerReportSamples(const CLayer& layer) {
    std::vector<ReportSample> out;
    const CSample* last = nullptr;
    for (int key = 0; key < 128; ++key) {
        CSample* sample = nullptr;
        // Keys without a sample leave last alone, so a sample on keys 10 and 20 with nothing
        // mapped between them is listed once, while the order A, B, A gives three entries.
        if (!layer.Lookup(key, sample) || !sample || sample == last) continue;
        out.push_back({sample->name, sample});
        last = sample;
    }
    return out;
}

void SortReportSamples(std::vector<ReportSample>& samples) {
    // The stable sort is what keeps names that differ only in case in their incoming order.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const ReportSample& a, const ReportSample& b) {
                         return CompareIgnoringCase(a.name, b.name) < 0;
                     });
}

AttackFigures MeasureAttack(const CSampleDoc& doc, int level) {
    static constexpr int kDb[4] = {-24, -18, -12, -6};
    AttackFigures fig;
    // Every 6 dB halves the threshold. At level 0 they are 2047, 4095, 8191 and 16383; at level 6
    // the last one drops to 8191.
    for (int k = 0; k < 4; ++k)
        fig.thresholds[k] = int64_t(std::trunc(std::pow(2.0, (kDb[k] - level) / 6.0) * 32767.0));
    const uint64_t channels = uint64_t(doc.Channels());
    const uint64_t first = uint64_t(doc.playStart) * channels;
    uint64_t count = uint64_t(doc.playLength) * channels;
    // Limits the range to the audio present. The test for a start past the end comes first because
    // the unsigned subtraction would wrap around.
    count = first >= doc.audio.size() ? 0 : std::min<uint64_t>(count, doc.audio.size() - first);
    for (uint64_t i = 0; i < count; ++i) {
        // Widened to 32 bits before abs, since 32768 does not fit in 16.
        const int32_t value = std::abs(int32_t(doc.audio[first + i]));
        // Each value can pass one threshold at most, and the index is divided by the channels to
        // give a frame counted from the play start. At level 0, stereo audio holding 20000
        // throughout passes the four at indexes 0 to 3, which are frames 0, 0, 1 and 1.
        if (fig.reached < 4 && value > fig.thresholds[fig.reached])
            fig.frames[fig.reached++] = uint32_t(i / channels);
        fig.peak = std::max(fig.peak, value);
    }
    return fig;
}

std::string SampleReportBlock(const std::string& name, const std::string& path, int level,
                              const CSampleDoc& doc, const std::string& pitchText) {
    const double rate = doc.sampleRate;
    // A rate of 0 gives 0 seconds instead of a division by zero.
    auto seconds = [rate](double frames) { return rate > 0 ? frames / rate : 0.0; };
    std::string out;
    Append(out, "%-30s (%s)", name.c_str(), path.c_str());
    Append(out, "\r\n  Pitch:%s  Stereo:%c  Length:%07lu  Time:%2.2f  Level:%d", pitchText.c_str(),
           doc.stereo ? 'Y' : 'N', static_cast<unsigned long>(doc.playLength), seconds(doc.frames),
           level);
    const AttackFigures fig = MeasureAttack(doc, level);
    double attack[4] = {};
    // Thresholds that were not reached keep 0 and print as 0.000, the same as one passed on the
    // first frame.
    for (int k = 0; k < fig.reached; ++k)
        attack[k] = seconds(fig.frames[k]);
    Append(out, "\r\n  Attack (-24/-18/-12/-6dB): %1.3f/%1.3f/%1.3f/%1.3f", attack[0], attack[1],
           attack[2], attack[3]);
    // The peak is a percentage of 32768, so 16384 prints as 50.00.
    Append(out, "\r\n  Max amplitude: %2.2f  Loop from %lu to %lu\r\n\r\n",
           fig.peak * 100.0 / 32768.0, static_cast<unsigned long>(doc.loopStart),
           static_cast<unsigned long>(doc.LoopEnd()));
    return out;
}

std::string SampleErrorBlock(const std::string& name, const std::string& path) {
    std::string out;
    Append(out, "*** Error loading sample doc for %s\r\n", name.c_str());
    Append(out, "    %s could not be opened\r\n\r\n", path.c_str());
    return out;
}

std::string SamplesReportText(std::vector<ReportSample> samples, const CLayerDoc& doc,
                              const PitchTextFunction& pitchText) {
    // The list was passed by value, so sorting leaves the caller's order alone.
    SortReportSamples(samples);
    std::string out;
    for (const ReportSample& entry : samples) {
        if (!entry.sample) continue;
        const CSample& sample = *entry.sample;
        // Declared inside the loop so that each sample's audio is released before the next file is
        // loaded.
        CSampleDoc sampleDoc;
        if (!sampleDoc.Load(doc.ResolveSamplePath(sample.path))) {
            out += SampleErrorBlock(entry.name, sample.path);
            continue;
        }
        out += SampleReportBlock(entry.name, sample.path, sample.level, sampleDoc,
                                 pitchText(sampleDoc.pitch));
    }
    return out;
}

bool WriteReportFile(const std::string& path, const std::string& fileName,
                     const std::string& text) {
    if (WriteFileAtomically(path, text)) return true;
    // fileName serves the message only; the file is written to path.
    UserPrompts().Show("Error opening output file " + fileName, Icon::Exclamation);
    return false;
}

} // namespace hx
