// Plays a sample document on the wave device (audio/wave_device.h), which must be open in
// the document's format. The document must outlive the playback (StopPlayback ends it).
#pragma once

namespace hx {

class CSampleDoc;

void PlaySample(const CSampleDoc& doc);       // its play range, once
void PlaySampleLooped(const CSampleDoc& doc); // up to the loop, then the loop until stopped

} // namespace hx
