// Replaces the audio of a sample document with a sample read from a Kurzweil file: the
// document becomes mono at the sample's rate, with its loop, the whole sample as play range
// and view; the pitch stays as it was.
#pragma once

#include "objects/krz_file.h"

namespace hx {

class CSampleDoc;

void ImportKrzSample(CSampleDoc& doc, KrzSample sample);

} // namespace hx
