// Channel operations on a stereo sample document: swap the channels, remix them through a
// 2x2 matrix of gains in dB, and mix them down to mono. Gains of -96 dB or lower silence
// their input; mixed values are rounded to the nearest integer and saturate at the ends of
// the 16-bit range, with the clipping warning shown when a value went past them.
#pragma once

namespace hx {

class CSampleDoc;

// False (with the message shown) for a mono document.
bool SwapChannels(CSampleDoc& doc);

// Left out = left in x leftFromLeft + right in x leftFromRight, and so on. Does nothing
// (and returns false) for a mono document or one without audio.
bool RemixStereo(CSampleDoc& doc, int leftFromLeftDb, int rightFromLeftDb, int leftFromRightDb,
                 int rightFromRightDb);

// Mono = left x leftDb + right x rightDb; the frame count and every marker stay. Does
// nothing (and returns false) for a mono document; "Not enough memory" when the mono
// audio cannot be had.
bool ReduceToMono(CSampleDoc& doc, int leftDb, int rightDb);

} // namespace hx
