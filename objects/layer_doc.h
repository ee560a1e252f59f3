// CLayerDoc: an instrument bank's samples and layers, each under a unique, case-sensitive
// name, the layer file that holds them, and the sample cache that loads sample audio on
// first use and releases it under the document's own byte limit (objects/sample_cache.h).
//
// Layer file: a string map of CSample references (samples first), then a string map of
// CLayer references. A key-map sample that the file creates inside a layer (instead of
// referring back to a sample entry) has an empty name, belongs to no entry and lives as long
// as the document. A name that a file lists twice keeps its later object.
//
// Opening sample files: a sample's path is used as stored, so a relative path is relative
// to the current directory. When nothing exists there, the path is also tried relative to
// the folder of the layer file the document came from (SetFileFolder, set by the loaders),
// so that a bank works both from its own folder and from its parent; a path written with
// backslashes is also tried with slashes. Messages always show the path as stored.
#pragma once

#include "objects/sample_cache.h"
#include "platform/document.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hx {

class CLayer;
class CObjectArchive;
class CSample;

class CLayerDoc : public Document {
public:
    CLayerDoc();
    ~CLayerDoc() override;

    // Layers.
    // The layer of that name; when there is none, the shared empty layer if wantEmpty.
    CLayer* FindLayer(const std::string& name, bool wantEmpty);
    // Stores layer under name and marks modified; returns the layer it replaced, if any.
    std::unique_ptr<CLayer> SetLayer(const std::string& name, std::unique_ptr<CLayer> layer);
    void DeleteLayer(const std::string& name);
    const std::map<std::string, std::unique_ptr<CLayer>>& Layers() const { return layers_; }

    // Samples.
    CSample* FindSample(const std::string& name) const;
    // Stores sample under name, sets its name and marks modified. A sample that held the
    // name before stays alive (layers may map it) until the document goes.
    CSample* AddSample(const std::string& name, std::unique_ptr<CSample> sample);
    void RenameSample(const std::string& oldName, const std::string& newName);
    // Unmaps the sample from every layer (asking once per layer) and deletes it; false when
    // the name is unknown or a question is cancelled.
    bool DeleteSample(const std::string& name);
    const std::map<std::string, std::unique_ptr<CSample>>& Samples() const { return samples_; }
    // Samples that belong to no entry (created inside a key map by the file).
    const std::vector<std::unique_ptr<CSample>>& StraySamples() const { return strays_; }

    // The sample cache.
    // The sample that the layer maps on key, with its audio loaded, or null.
    CSample* GetSample(const CLayer* layer, int key);
    bool ReleaseOneSample() { return cache_.ReleaseOne(); } // the earliest not in use
    void ClearCache() { cache_.Clear(); }                   // every one, in use or not
    uint32_t CacheBytes() const { return cache_.Bytes(); }
    const std::list<CSample*>& CacheList() const { return cache_.List(); } // newest first
    // This document's cache limit in bytes (default 8,000,000).
    void SetCacheLimit(uint32_t bytes) { cache_.SetLimit(bytes); }
    uint32_t CacheLimit() const { return cache_.Limit(); }
    CSampleCache& Cache() { return cache_; }

    // Where relative sample paths are looked for when the current directory lacks them.
    void SetFileFolder(std::string folder) { fileFolder_ = std::move(folder); }
    const std::string& FileFolder() const { return fileFolder_; }
    // The path by which a sample's file is opened (see above).
    std::string ResolveSamplePath(const std::string& path) const;

    // The layer file. Loading replaces the document's contents; it throws
    // CArchiveException on a malformed file.
    void Serialize(CObjectArchive& ar);
    // Writes the layer file through a temporary file that replaces path only when it is
    // complete. On success sets the path name and clears the modified flag; on failure
    // leaves any old file as it was and returns false with the reason in *error.
    bool SaveFile(const std::string& path, std::string* error = nullptr);

    // The editor's open and save: the file is read whole; a file that cannot be read shows
    // "Failed to open document.", a malformed one "Unexpected file format." (the document
    // is then left empty); a failed save shows "Failed to save document.".
    bool OpenDocument(const std::string& path);
    bool SaveDocument(const std::string& path);

private:
    void Load(CObjectArchive& ar);
    void KeepStray(std::unique_ptr<CSample> sample);

    std::map<std::string, std::unique_ptr<CLayer>> layers_;
    std::map<std::string, std::unique_ptr<CSample>> samples_;
    std::vector<std::unique_ptr<CSample>> strays_;
    CSampleCache cache_; // declared after the samples: it goes first
    std::unique_ptr<CLayer> emptyLayer_;
    std::string fileFolder_;
};

} // namespace hx
