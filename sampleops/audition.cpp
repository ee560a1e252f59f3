/*
 * Turns the layers of a patch that sound at one key into mono renditions, then sums them into one
 * buffer of fixed length. Render fills the slots through RenderAuditionSample, which copies frames
 * or interpolates between them, and MixRenditions passes the filled slots to AddLayer for level,
 * crossfades, routings and envelope. Renditions depend on the key but not on the velocity, so a
 * new velocity at the same key costs only a new mix. The slots point into the patch's layer
 * entries, so Invalidate has to be called before those entries go away or after they change.
 */
#include "sampleops/audition.h"

#include "objects/archive.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/music.h"
#include "objects/patch.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <new>

namespace hx {
namespace {

void Say(const std::string& text) {
    UserPrompts().Show(text, Icon::Exclamation);
}

// Reads the first channel of frame p, a frame past the last reading the last one.
struct FirstChannel {
    const CSampleDoc& doc;
    int16_t operator()(uint64_t p) const {
        // With no frames, frames - 1 would wrap round to a huge index.
        if (doc.frames == 0) return 0;
        uint64_t f = std::min<uint64_t>(p, doc.frames - 1);
        return doc.audio[f * uint64_t(doc.Channels())];
    }
};

// Counts the steps of r source frames that fit into the play range: a play length of 44,101 at r =
// 2 gives 44,100 / 2 = 22,050. A looped sample has no end, so it fills the whole buffer.
uint32_t RenditionLength(const CSampleDoc& s, double r) {
    if (s.HasLoop()) return kAuditionFrames;
    if (s.playLength == 0) return 0;
    double n = std::trunc(double(s.playLength - 1) / r);
    if (!(n < double(kAuditionFrames))) return kAuditionFrames; // also a rate of 0 (inf, NaN)
    return n > 0 ? uint32_t(n) : 0;
}

void CopyFrames(const CSampleDoc& s, uint64_t end, int16_t* out, uint32_t n) {
    FirstChannel read{s};
    uint64_t p = s.playStart;
    for (uint32_t i = 0; i < n; ++i) {
        out[i] = read(p);
        // A loop of 50 frames from 100 has its end at 150, so reaching 150 goes back to 100.
        if (++p >= end && s.HasLoop()) p -= s.loopLength;
    }
}

void InterpolateFrames(const CSampleDoc& s, uint64_t end, double r, double rl, int16_t* out,
                       uint32_t n) {
    FirstChannel read{s};
    uint64_t p = s.playStart;
    double phi = 0.0;
    double step = r;
    for (uint32_t i = 0; i < n; ++i) {
        // Frames of 100 and 200 at phi = 0.25 give 125. The blend lies between its two frames, so
        // it needs no saturation.
        out[i] = int16_t(std::trunc((1.0 - phi) * read(p) + phi * read(p + 1)));
        phi += step;
        double whole = std::trunc(phi);
        p += uint64_t(whole);
        phi -= whole;
        if (s.HasLoop()) {
            // One step can be longer than the loop, so several loop lengths may have to come off.
            // From the first wrap on, the loop's own rate applies.
            while (p >= end) {
                p -= s.loopLength;
                step = rl;
            }
        }
    }
}

int16_t Saturate(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                       std::numeric_limits<int16_t>::max()));
}

void AddLayer(const CAuditionMix::Slot& slot, const CLayerParams* previous, int key, int velocity,
              const uint8_t* controllers, std::vector<int16_t>& buffer) {
    const CSampleDoc& r = *slot.rendition;
    const CLayerParams& params = *slot.params;
    uint32_t n = std::min<uint32_t>(r.playLength, kAuditionFrames);
    // Keeps source[i] inside the audio; the comparison stops the unsigned difference from
    // wrapping.
    n = std::min<uint32_t>(n, r.frames > r.playStart ? r.frames - r.playStart : 0);
    const int16_t* source = r.audio.data() + r.playStart;
    CEnvelope envelope;
    envelope.Assign(params.envelope);
    // Level 4 is unity and 6 more doubles the gain: level 10 gives 2, level -2 gives 0.5.
    float gain = float(std::exp2((params.level - 4) / 6.0));
    gain *= params.crossfade.Gain(uint16_t(velocity), false);
    if (previous) gain *= previous->crossfade.Gain(uint16_t(velocity), true);
    params.keyRoutings.Apply(gain, envelope, key, velocity, controllers);
    envelope.Prepare(kAuditionRate, true);
    // The envelope is read once per 100 frames and held for that block.
    for (uint32_t block = 0; block < n; block += 100) {
        float e = envelope.GetLevel(block, kAuditionFrames);
        uint32_t stop = std::min<uint32_t>(block + 100, n);
        for (uint32_t i = block; i < stop; ++i)
            buffer[i] = Saturate(int32_t(buffer[i]) + int32_t(float(source[i]) * gain * e));
    }
}

} // namespace

std::unique_ptr<CSampleDoc> RenderAuditionSample(const CSampleDoc& s, int key) {
    const double f = KeyToFrequency(key);
    const double base = double(s.sampleRate) / double(kAuditionRate);
    // r is the number of source frames per output frame. A 22,050 Hz sample has base 0.5; with a
    // pitch of 220 Hz played at 440 Hz, r = 0.5 / 220 * 440 = 1. A pitch of 0 leaves the sample
    // untransposed.
    double r = base;
    if (s.pitch != 0) r = r / s.pitch * f;
    double rl = r;
    if (s.loopPitch != 0) rl = base / s.loopPitch * f;
    // At exactly 1 the fraction phi stays 0, so frames come out unblended until a loop wrap
    // switches to rl.
    if (r > 0.999 && r < 1.001) r = 1.0;
    const uint32_t n = RenditionLength(s, r);

    auto out = std::make_unique<CSampleDoc>();
    try {
        out->audio.assign(n, 0);
    } catch (const std::bad_alloc&) {
        Say("Not enough memory");
        return nullptr;
    }
    // One past the last frame of the loop or play range, in 64 bits so that the sum cannot wrap.
    const uint64_t end =
        s.HasLoop() ? uint64_t(s.loopStart) + s.loopLength : uint64_t(s.playStart) + s.playLength;
    if (r == 1.0 && rl == 1.0)
        CopyFrames(s, end, out->audio.data(), n);
    else
        InterpolateFrames(s, end, r, rl, out->audio.data(), n);
    out->frames = n;
    out->sampleRate = kAuditionRate;
    out->stereo = false;
    out->playStart = 0;
    out->playLength = n;
    out->viewStart = 0;
    out->viewLength = n;
    return out;
}

std::unique_ptr<CLayerDoc> LoadAuditionLayers(const std::string& path) {
    auto doc = std::make_unique<CLayerDoc>();
    std::string bytes;
    bool loaded = ReadWholeFile(path, bytes);
    if (loaded) {
        try {
            CObjectArchive ar{std::string_view(bytes)};
            doc->Serialize(ar);
        } catch (const CArchiveException& e) {
            switch (e.GetCause()) {
            case CArchiveException::badIndex:
                Say("Error loading layer file: bad file format");
                break;
            case CArchiveException::badClass:
                Say("Error loading layer file: bad object type");
                break;
            case CArchiveException::generic:
                Say("Error loading layer file");
                break;
            default:
                break;
            }
            loaded = false;
        }
    }
    if (!loaded) {
        Say("The layer file, " + path + ", is missing.  Layer names will not be available.");
        // An exception may leave doc partly read, so a fresh document is returned in its place.
        return std::make_unique<CLayerDoc>();
    }
    doc->SetPathName(path);
    doc->SetFileFolder(std::filesystem::path(path).parent_path().string());
    return doc;
}

// Defined here because the header only declares CSampleDoc, and destroying the slots' unique_ptr
// needs the full type.
CAuditionMix::CAuditionMix() = default;
CAuditionMix::~CAuditionMix() = default;

void CAuditionMix::Clear() {
    for (Slot& slot : slots_) {
        slot.rendition.reset();
        slot.params = nullptr;
    }
}

void CAuditionMix::Invalidate() {
    Clear();
    renderedKey_ = kNoKey;
}

void CAuditionMix::Render(const CPatch& patch, CLayerDoc& layers, int key) {
    // Only the key is compared: after a change to the patch or its layers, Invalidate must come
    // first or the old renditions are kept.
    if (key == renderedKey_) return;
    Clear();
    int filled = 0;
    for (const auto& entry : patch.layerParams) {
        if (filled == kAuditionSlots) break;
        CLayer* layer = layers.FindLayer(entry->layerName, false);
        if (!layer) {
            Say("Warning: " + entry->layerName + " does not exist");
            continue;
        }
        CSample* sample = layers.GetSample(layer, key);
        if (!sample || !sample->GetDocument()) continue;
        Slot& slot = slots_[filled++];
        slot.params = entry.get();
        // The sample was looked up by the played key; the layer's transpose changes only the pitch
        // it sounds at. If this returns null, the slot stays taken but silent.
        slot.rendition = RenderAuditionSample(*sample->GetDocument(), key + layer->transpose);
        // The rendition holds its own frames, so the source sample may be released now. The loop
        // also ends when nothing more can be released.
        while (layers.CacheBytes() > kAuditionCacheBytes && layers.ReleaseOneSample()) {
        }
    }
    renderedKey_ = key;
}

std::vector<int16_t> CAuditionMix::Mix(const CPatch& patch, CLayerDoc& layers, int key,
                                       int velocity) {
    Render(patch, layers, key);
    return MixRenditions(key, velocity);
}

std::vector<int16_t> CAuditionMix::MixRenditions(int key, int velocity) const {
    uint8_t controllers[128] = {};
    // Routings see these fixed controller values, so the mix depends only on the slots, key and
    // velocity.
    controllers[7] = 127;
    controllers[10] = 64;
    std::vector<int16_t> buffer(kAuditionFrames, 0);
    for (int i = 0; i < kAuditionSlots; ++i) {
        if (!slots_[i].rendition || !slots_[i].params) continue;
        // This is the previous filled slot, not the previous patch entry: entries without a sample
        // at the key took no slot.
        const CLayerParams* previous = i > 0 ? slots_[i - 1].params : nullptr;
        AddLayer(slots_[i], previous, key, velocity, controllers, buffer);
    }
    for (int i = 0; i < kAuditionFadeFrames; ++i) {
        int16_t& v = buffer[kAuditionFrames - kAuditionFadeFrames + i];
        // The factor runs from 19/20 down to 0, so a steady 1000 becomes 950, 900 and so on to 0
        // at the last sample.
        v = int16_t(int32_t(v) * (kAuditionFadeFrames - 1 - i) / kAuditionFadeFrames);
    }
    return buffer;
}

} // namespace hx
