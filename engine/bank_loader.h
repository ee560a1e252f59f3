// Loading an instrument bank's layer file and patch file, with the messages the user sees
// when a file cannot be opened or is malformed. Used by the renderer's job document and
// by the command line. Each returns the loaded document, or null after its message.
#pragma once

#include "objects/archive.h"

#include <memory>
#include <string>
#include <string_view>

namespace hx {

class CLayerDoc;
class CPatchDoc;

// Messages: "Error opening layer file " + path when the file cannot be read; by the
// fault of a malformed file "Error loading layer file: bad file format" (bad index),
// "Error loading layer file: bad object type" (bad class), "Error loading layer file"
// (generic), nothing for the other faults. The document's file folder (where relative
// sample paths are also looked for) is the folder of path.
std::unique_ptr<CLayerDoc> LoadLayerFile(const std::string& path);

// Messages: "Error opening patch file" + path; "Error loading patch file: bad file
// format", "...: bad object type", "...: generic error", or "Error loading patch file"
// for the other faults.
std::unique_ptr<CPatchDoc> LoadPatchFile(const std::string& path);

// The message that each loader shows for a fault of a malformed file ("" for none).
std::string_view LayerFileFailureText(CArchiveException::Cause cause);
std::string_view PatchFileFailureText(CArchiveException::Cause cause);

} // namespace hx
