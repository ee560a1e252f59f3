/*
 * Ties a document's path and modified flag to the outcome of storing or reading its archive.
 * Saving passes body to StoreArchiveFile, opening runs it over the file's bytes; path and flag are
 * set only after that succeeds.
 */
#include "objects/archive_document.h"
#include "platform/whole_file.h"

#include "platform/prompts.h"

namespace hx {

bool SaveArchiveDocument(Document& doc, const std::string& path, const ArchiveBody& body,
                         std::string* error) {
    try {
        if (!StoreArchiveFile(path, body, error)) return false;
    } catch (const CArchiveException& e) {
        // A failure can arrive as a false result or as this exception; both leave here as false,
        // so callers test one thing.
        if (error) *error = e.what();
        return false;
    }
    doc.SetPathName(path);
    doc.SetModifiedFlag(false);
    return true;
}

bool SaveArchiveDocumentOrSay(Document& doc, const std::string& path, const ArchiveBody& body) {
    if (SaveArchiveDocument(doc, path, body, nullptr)) return true;
    UserPrompts().Show("Failed to save document.", Icon::Exclamation);
    return false;
}

bool OpenArchiveDocument(Document& doc, const std::string& path, const ArchiveBody& body) {
    std::string image;
    if (!ReadWholeFile(path, image)) {
        UserPrompts().Show("Failed to open document.", Icon::Exclamation);
        return false;
    }
    try {
        // The archive gets a view of image, so image must stay alive and unchanged until body
        // returns.
        CObjectArchive ar{std::string_view(image)};
        body(ar);
    } catch (const CArchiveException&) {
        // Reading clears the document first and fills it only at the end: it is empty.
        UserPrompts().Show("Unexpected file format.", Icon::Exclamation);
        return false;
    }
    doc.SetPathName(path);
    doc.SetModifiedFlag(false);
    return true;
}

} // namespace hx
