/*
 * Turns a bank file into a document object: the bytes are read whole into memory, an archive is
 * built over them, and the document fills itself from that archive. Both public loaders run
 * through one template and differ in document type, opening text and the function that maps an
 * archive fault to a message.
 */
#include "engine/bank_loader.h"
#include "platform/whole_file.h"

#include "objects/archive.h"
#include "objects/layer_doc.h"
#include "objects/patch_doc.h"
#include "platform/prompts.h"

#include <filesystem>

namespace hx {
namespace {

void Say(const std::string& text) {
    UserPrompts().Show(text, Icon::Exclamation);
}

// Reads the whole file and loads a Doc from it: openText when it cannot be read, the
// cause's text (when there is one) when it is malformed.
template <class Doc>
std::unique_ptr<Doc> LoadBankFile(const std::string& path, const std::string& openText,
                                  std::string_view (*failureText)(CArchiveException::Cause)) {
    std::string bytes;
    FileFault fault = FileFault::none;
    if (!ReadWholeFile(path, bytes, kMaxFile32, &fault)) {
        const std::string why = FileFaultText(fault);
        Say(why.empty() ? openText : openText + ": " + why);
        return nullptr;
    }
    // If Serialize throws, doc may be half filled; the return in the handler destroys it, so a
    // caller gets a fully loaded document or null.
    auto doc = std::make_unique<Doc>();
    try {
        // The archive is built on a view of bytes, so bytes has to stay alive and unchanged until
        // Serialize returns.
        CObjectArchive ar{std::string_view(bytes)};
        doc->Serialize(ar);
    } catch (const CArchiveException& e) {
        const std::string_view text = failureText(e.GetCause());
        // The layer mapping gives an empty text for its default case; no prompt appears then, and
        // the null result is the caller's only sign of failure.
        if (!text.empty()) Say(std::string(text));
        return nullptr;
    }
    doc->SetPathName(path);
    return doc;
}

} // namespace

std::string_view LayerFileFailureText(CArchiveException::Cause cause) {
    switch (cause) {
    case CArchiveException::badIndex:
        return "Error loading layer file: bad file format";
    case CArchiveException::badClass:
        return "Error loading layer file: bad object type";
    case CArchiveException::generic:
        return "Error loading layer file";
    default:
        return "";
    }
}

std::string_view PatchFileFailureText(CArchiveException::Cause cause) {
    switch (cause) {
    case CArchiveException::badIndex:
        return "Error loading patch file: bad file format";
    case CArchiveException::badClass:
        return "Error loading patch file: bad object type";
    case CArchiveException::generic:
        return "Error loading patch file: generic error";
    default:
        return "Error loading patch file";
    }
}

std::unique_ptr<CLayerDoc> LoadLayerFile(const std::string& path) {
    auto doc =
        LoadBankFile<CLayerDoc>(path, "Error opening layer file " + path, &LayerFileFailureText);
    // The folder is set after Serialize has finished, so loading cannot depend on it. For
    // banks/Hx.lay it becomes banks.
    if (doc) doc->SetFileFolder(std::filesystem::path(path).parent_path().string());
    return doc;
}

std::unique_ptr<CPatchDoc> LoadPatchFile(const std::string& path) {
    return LoadBankFile<CPatchDoc>(path, "Error opening patch file" + path, &PatchFileFailureText);
}

} // namespace hx
