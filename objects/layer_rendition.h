// A rendition: the mono audio that the layer window plays for a key, made from the key's
// sample at that key's pitch. It keeps the sample's rate, takes the first channel from the
// play start, and is resampled by linear interpolation by the ratio of the key's frequency
// to the sample's pitch.
#pragma once

#include <cstdint>
#include <memory>

namespace hx {

class CSampleDoc;

// The frequency of key + transpose over the sample's pitch (1 without a pitch); ratios
// between 0.999 and 1.001 (exclusive) are exactly 1.
double RenditionRatio(int key, int transpose, double pitch);

// The rendition of a loaded sample at ratio: trunc((play length - 1) / ratio) frames, loop
// start trunc((loop start - play start) / ratio) and loop length
// trunc(loop length / ratio + 0.5), limited to the rendition, play range the whole of it. A
// frame read past the audio's last frame reads the last frame. Null after "Not enough
// memory", and null (silently) when the play range holds fewer than two frames.
std::unique_ptr<CSampleDoc> MakeRendition(const CSampleDoc& sample, double ratio);

} // namespace hx
