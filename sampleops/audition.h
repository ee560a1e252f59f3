// The patch audition: one note of a patch at one key and velocity, mixed into a mono
// buffer of 150,000 samples at 44,100 Hz, as the patch window's Play button and the
// command line's "audition patch" make it.
//
// RenderAuditionSample resamples one sample so that it sounds at a key (linear
// interpolation, the first channel only, loops followed, at most 150,000 frames). An
// CAuditionMix keeps up to 12 renditions, one per layer entry of the patch that has a
// sample at the key, and mixes them with their levels, crossfades, key routings and
// envelopes; the sum saturates at the 16-bit limits and the last 20 samples fade out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hx {

class CLayerDoc;
class CLayerParams;
class CPatch;
class CSampleDoc;

constexpr uint32_t kAuditionRate = 44100;
constexpr uint32_t kAuditionFrames = 150000;
constexpr int kAuditionSlots = 12;
constexpr int kAuditionFadeFrames = 20;
constexpr uint32_t kAuditionCacheBytes = 8000000;

// A new mono document at 44,100 Hz holding the sample as heard at key; an unlooped
// sample with a play length of 0 gives an empty rendition. Null (after "Not enough
// memory") when the frames cannot be allocated.
std::unique_ptr<CSampleDoc> RenderAuditionSample(const CSampleDoc& sample, int key);

// The layer file that a patch window loads. A file that cannot be read or is malformed
// shows its message, then "The layer file, PATH, is missing.  Layer names will not be
// available."; the result is then a new, empty layer document.
std::unique_ptr<CLayerDoc> LoadAuditionLayers(const std::string& path);

class CAuditionMix {
public:
    struct Slot {
        CLayerParams* params = nullptr;        // the entry the rendition belongs to
        std::unique_ptr<CSampleDoc> rendition; // null: the slot is silent
    };

    CAuditionMix();
    ~CAuditionMix();

    // Forgets the renditions (and the layer parameters they belong to): the next Mix
    // renders again whatever the key.
    void Invalidate();
    int RenderedKey() const { return renderedKey_; }

    // Renders the patch's layers at key when key is not the key last rendered: each entry
    // whose layer exists and maps a sample on key takes the next slot ("Warning: NAME does
    // not exist" for a missing layer), and the layer document's cache is trimmed to
    // 8,000,000 bytes after each.
    void Render(const CPatch& patch, CLayerDoc& layers, int key);
    // Renders when needed, then mixes the renditions for key and velocity.
    std::vector<int16_t> Mix(const CPatch& patch, CLayerDoc& layers, int key, int velocity);
    // Mixes the current renditions (no rendering).
    std::vector<int16_t> MixRenditions(int key, int velocity) const;

    const std::array<Slot, kAuditionSlots>& Slots() const { return slots_; }

private:
    static constexpr int kNoKey = 10000;
    void Clear();

    std::array<Slot, kAuditionSlots> slots_;
    int renderedKey_ = kNoKey;
};

} // namespace hx
