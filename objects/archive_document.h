// Opening and saving a document whose file is one object archive (the patch and layer
// files): the messages and the path/modified bookkeeping the two documents share.
#pragma once

#include "objects/archive.h"
#include "platform/document.h"

#include <functional>
#include <string>

namespace hx {

using ArchiveBody = std::function<void(CObjectArchive&)>;

// Stores the document through a temporary file replaced only when complete. On success the
// document takes the path and is no longer modified; on failure *error gets the reason.
bool SaveArchiveDocument(Document& doc, const std::string& path, const ArchiveBody& body,
                         std::string* error);

// As above, showing "Failed to save document." when it fails.
bool SaveArchiveDocumentOrSay(Document& doc, const std::string& path, const ArchiveBody& body);

// Reads the whole file and then the document from it. Shows "Failed to open document." when
// the file cannot be read and "Unexpected file format." when the archive is malformed.
bool OpenArchiveDocument(Document& doc, const std::string& path, const ArchiveBody& body);

} // namespace hx
