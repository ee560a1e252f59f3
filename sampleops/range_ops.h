// Marker operations on a sample document: cut the audio down to the play range, and
// clear the loop or the play range.
#pragma once

namespace hx {

class CSampleDoc;

// Keeps only the frames of the play range; the loop moves with them, the view and the
// play range then cover the whole sample. Does nothing (false) without audio or when the
// play range is already the whole sample; "Not enough memory" when the new audio cannot be
// had.
bool TruncateToPlayRange(CSampleDoc& doc);

// No loop: loop start and length 0.
void ClearLoop(CSampleDoc& doc);

// The play range becomes the whole sample.
void ClearPlayRange(CSampleDoc& doc);

} // namespace hx
