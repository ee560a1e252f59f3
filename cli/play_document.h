// Playing a sample document through the wave device until it is done or Ctrl-C stops it,
// as the editor plays: short loops repeat up to the editor's minimum loop length
// ("MinLoopPlay" in its "General" section).
#pragma once

#include <string>

namespace hx {
class CSampleDoc;
}

namespace hx::cli {

// Plays the document's play range, or with loop the part before its loop and then the loop
// (a document without a loop plays once). On a terminal it first says "Playing" and then
// name, when there is one. Ctrl-C is how a loop ends; a document played once and cut short
// returns the interrupted status.
int PlayDocument(const CSampleDoc& doc, bool stereo, bool loop, const std::string& name);

} // namespace hx::cli
