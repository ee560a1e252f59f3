// Reparenting a layer document's sample paths after the sample files have moved: every path
// that begins with the old root, compared character for character with case significant,
// has that beginning replaced by the new root. No separator is needed at the join, and an
// empty old root puts the new root in front of every path.
#pragma once

#include <optional>
#include <string>

namespace hx {

class CLayerDoc;

struct ReparentCount {
    int modified = 0;
    int total = 0;
};

// Rewrites the paths of the document's sample entries and marks the document modified
// (also when nothing changed).
ReparentCount ReparentSamplePaths(CLayerDoc& doc, const std::string& oldRoot,
                                  const std::string& newRoot);

// "%d pointers (out of %d total) were modified."
std::string ReparentCountText(const ReparentCount& count);

// Asks whether to go on when either root is not an existing directory ("Warning: the old
// directory does not exist.  Continue?", then the same for the new one); a No ends it with
// nothing changed and no count. Otherwise rewrites the paths as above.
std::optional<ReparentCount> ReparentAfterQuestions(CLayerDoc& doc, const std::string& oldRoot,
                                                    const std::string& newRoot);

// The command after its dialog: asks whether to go on when either root is not an existing
// directory (a No ends it, with false), rewrites the paths and shows the count message.
bool ReparentFilePointers(CLayerDoc& doc, const std::string& oldRoot, const std::string& newRoot);

} // namespace hx
