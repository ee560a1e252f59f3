/*
 * Owns a bank's samples and layers by name, while layers and the cache refer to samples by raw
 * pointer. Most of the ordering here protects those pointers: a displaced sample moves to strays_
 * instead of being freed, and a sample leaves the key maps and the cache before it is deleted.
 * Loading gathers new objects in pools, settles who owns what, and moves the result into the
 * members as the last step. GetSample is the path from a key to a sample with audio, through
 * Lookup, ResolveSamplePath and the cache.
 */
#include "objects/layer_doc.h"
#include "objects/archive_document.h"

#include "objects/archive.h"
#include "objects/layer.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "platform/system.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <utility>

namespace hx {
namespace {

bool FileExists(const std::string& path) {
    // With an error_code, a missing or unreadable path yields false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Objects that a file creates, owned while the document is being read.
template <class T> using Pool = std::unordered_map<T*, std::unique_ptr<T>>;

// Places the entries of a string map into owner: a later entry for a name replaces an
// earlier one; an object listed under a second name is copied, so that each name owns
// its object (charged to the archive by size). Objects left in the pool are those that
// later entries replaced.
template <class T, class Copy, class Size>
void PlaceEntries(CObjectArchive& ar, std::vector<std::pair<std::string, T*>>& entries,
                  Pool<T>& pool, std::map<std::string, std::unique_ptr<T>>& owner, Copy copy,
                  Size size) {
    // Reducing the list to one object per name first leaves replaced objects in the pool. Entries
    // A=x, then A=y give latest A=y, and x stays pooled for the caller.
    std::map<std::string, T*> latest;
    for (auto& [name, obj] : entries) {
        // A null entry cancels an earlier object of the same name.
        if (obj)
            latest[name] = obj;
        else
            latest.erase(name);
    }
    for (auto& [name, obj] : latest) {
        // Names are visited in sorted order, so if one object is listed as A and B, A takes it out
        // of the pool and B, finding no pool entry, gets a copy. The raw pointer remains valid for
        // that copy because owner now holds the object.
        auto it = pool.find(obj);
        if (it != pool.end()) {
            owner[name] = std::move(it->second);
            pool.erase(it);
        } else {
            ar.ChargeCopy(size(*obj));
            auto duplicate = std::make_unique<T>();
            copy(*duplicate, *obj);
            owner[name] = std::move(duplicate);
        }
    }
}

} // namespace

CLayerDoc::CLayerDoc() = default;

CLayerDoc::~CLayerDoc() = default;

CLayer* CLayerDoc::FindLayer(const std::string& name, bool wantEmpty) {
    auto it = layers_.find(name);
    if (it != layers_.end()) return it->second.get();
    if (!wantEmpty) return nullptr;
    // One empty layer serves all missing names and is not in layers_, so it is not saved; a change
    // made to it would show up under each missing name.
    if (!emptyLayer_) emptyLayer_ = std::make_unique<CLayer>();
    return emptyLayer_.get();
}

std::unique_ptr<CLayer> CLayerDoc::SetLayer(const std::string& name,
                                            std::unique_ptr<CLayer> layer) {
    std::unique_ptr<CLayer> previous;
    auto it = layers_.find(name);
    // The old layer is moved out before its slot is overwritten, so the caller receives it alive.
    if (it != layers_.end()) previous = std::move(it->second);
    layers_[name] = std::move(layer);
    SetModifiedFlag();
    return previous;
}

void CLayerDoc::DeleteLayer(const std::string& name) {
    auto it = layers_.find(name);
    if (it == layers_.end()) {
        UserPrompts().Show("Internal error: couldn't find layer", Icon::Exclamation);
        return;
    }
    layers_.erase(it);
    SetModifiedFlag();
}

CSample* CLayerDoc::FindSample(const std::string& name) const {
    auto it = samples_.find(name);
    return it == samples_.end() ? nullptr : it->second.get();
}

// Layers may still map the sample, so it is kept rather than freed; the empty name shows that no
// entry holds it.
void CLayerDoc::KeepStray(std::unique_ptr<CSample> sample) {
    if (!sample) return;
    sample->name.clear();
    strays_.push_back(std::move(sample));
}

CSample* CLayerDoc::AddSample(const std::string& name, std::unique_ptr<CSample> sample) {
    if (!sample) return nullptr;
    CSample* raw = sample.get();
    auto it = samples_.find(name);
    if (it != samples_.end() && it->second.get() != raw) KeepStray(std::move(it->second));
    raw->name = name;
    samples_[name] = std::move(sample);
    SetModifiedFlag();
    return raw;
}

void CLayerDoc::RenameSample(const std::string& oldName, const std::string& newName) {
    auto it = samples_.find(oldName);
    if (it == samples_.end()) {
        UserPrompts().Show("Internal error: can't find sample to rename", Icon::Exclamation);
        return;
    }
    std::unique_ptr<CSample> sample = std::move(it->second);
    // The sample leaves the map before newName is looked up. Renaming a sample to its present name
    // therefore finds no target and does not turn the sample into a stray. Layers need no update,
    // since they map the object and not its name.
    samples_.erase(it);
    auto target = samples_.find(newName);
    if (target != samples_.end()) KeepStray(std::move(target->second));
    sample->name = newName;
    samples_[newName] = std::move(sample);
    SetModifiedFlag();
}

// Works layer by layer, asking at the first matching key of each. A cancel returns at once and
// keeps the sample, but layers confirmed before it stay unmapped.
bool CLayerDoc::DeleteSample(const std::string& name) {
    auto it = samples_.find(name);
    if (it == samples_.end()) {
        UserPrompts().Show("Internal error: can't find sample to delete", Icon::Exclamation);
        return false;
    }
    CSample* sample = it->second.get();
    for (auto& [layerName, layer] : layers_) {
        bool asked = false;
        for (auto key = layer->keyMap.begin(); key != layer->keyMap.end();) {
            if (key->second != sample) {
                ++key;
                continue;
            }
            if (!asked) {
                asked = true;
                Answer a = UserPrompts().Ask("Unmap this sample from layer " + layerName + "?",
                                             Buttons::OkCancel, Icon::Question);
                if (a != Answer::Ok) return false;
            }
            // erase returns the following entry, which keeps the iteration valid.
            key = layer->keyMap.erase(key);
            SetModifiedFlag();
        }
    }
    // The cache refers to samples by pointer, so it must let go before the sample is destroyed.
    cache_.Remove(sample);
    samples_.erase(it);
    SetModifiedFlag();
    return true;
}

// Tries the stored form, then the slashed form, then both beside the layer file. With folder
// "bank", "a\b.wav" is tried as stored, as "a/b.wav", and then each of these under "bank". If
// nothing exists, the stored path comes back unchanged.
std::string CLayerDoc::ResolveSamplePath(const std::string& path) const {
    std::vector<std::string> forms{path};
    if (path.find('\\') != std::string::npos) {
        std::string slashed = path;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        forms.push_back(slashed);
    }
    for (const std::string& form : forms)
        if (FileExists(form)) return form;
    if (!fileFolder_.empty()) {
        for (const std::string& form : forms) {
            // An empty form names no file, and one starting with a slash is absolute, so neither
            // is joined to the folder.
            if (form.empty() || form[0] == '/') continue;
            std::string beside = JoinPath(fileFolder_, form);
            if (FileExists(beside)) return beside;
        }
    }
    return path;
}

CSample* CLayerDoc::GetSample(const CLayer* layer, int key) {
    CSample* sample = nullptr;
    if (!layer || !layer->Lookup(key, sample) || !sample) return nullptr;
    // A sample that already has its document is returned without resolving the path or calling the
    // cache.
    if (sample->GetDocument()) return sample;
    return cache_.Load(sample, ResolveSamplePath(sample->path));
}

void CLayerDoc::Serialize(CObjectArchive& ar) {
    if (ar.IsLoading()) {
        Load(ar);
        return;
    }
    // Samples go first so that the layers' key maps can refer back to them; Load reads in the same
    // order.
    ar.WriteStringMap(samples_);
    ar.WriteStringMap(layers_);
}

void CLayerDoc::Load(CObjectArchive& ar) {
    // The cache is emptied while the samples it points to still exist.
    ClearCache();
    layers_.clear();
    samples_.clear();
    strays_.clear();

    // The pools own what the archive creates, so an exception during reading frees it and leaves
    // the document empty.
    Pool<CSample> newSamples;
    std::vector<std::pair<std::string, CSample*>> sampleEntries;
    ar.ReadStringMap(CSample::classInfo, [&](std::string key, CObject* obj, bool isNew) {
        auto* sample = static_cast<CSample*>(obj);
        if (isNew) newSamples.emplace(sample, std::unique_ptr<CSample>(sample));
        sampleEntries.emplace_back(std::move(key), sample);
    });
    Pool<CLayer> newLayers;
    std::vector<std::pair<std::string, CLayer*>> layerEntries;
    ar.ReadStringMap(CLayer::classInfo, [&](std::string key, CObject* obj, bool isNew) {
        auto* layer = static_cast<CLayer*>(obj);
        if (isNew) newLayers.emplace(layer, std::unique_ptr<CLayer>(layer));
        layerEntries.emplace_back(std::move(key), layer);
    });

    // The document takes what was read only when all of it is in place.
    std::map<std::string, std::unique_ptr<CSample>> samples;
    std::map<std::string, std::unique_ptr<CLayer>> layers;
    std::vector<std::unique_ptr<CSample>> strays;
    // Samples are taken from every new layer, including layers that a later entry replaces. Those
    // layers die with newLayers at the end of this function, yet another layer may map a sample
    // they created.
    for (auto& [layer, owned] : newLayers)
        for (auto& stray : layer->TakeLoadedSamples())
            strays.push_back(std::move(stray));
    // Key maps keep pointing at the object that was read, not at a copy made here for a second
    // name.
    PlaceEntries(
        ar, sampleEntries, newSamples, samples,
        [](CSample& to, const CSample& from) { to.AssignFields(from); },
        [](const CSample& s) { return 1 + s.path.size(); });
    PlaceEntries(
        ar, layerEntries, newLayers, layers,
        [](CLayer& to, const CLayer& from) { to.Assign(from); },
        [](const CLayer& l) { return 1 + l.comment.size() + l.keyMap.size(); });
    // Samples replaced by a later entry of the same name may still be mapped by layers.
    for (auto& [sample, owned] : newSamples)
        strays.push_back(std::move(owned));
    // The map key decides the name, which also gives each copy its own.
    for (auto& [name, sample] : samples)
        sample->name = name;
    samples_ = std::move(samples);
    layers_ = std::move(layers);
    strays_ = std::move(strays);
}

bool CLayerDoc::SaveFile(const std::string& path, std::string* error) {
    return SaveArchiveDocument(
        *this, path, [this](CObjectArchive& ar) { Serialize(ar); }, error);
}

bool CLayerDoc::OpenDocument(const std::string& path) {
    if (!OpenArchiveDocument(*this, path, [this](CObjectArchive& ar) { Serialize(ar); }))
        return false;
    // The folder changes only after a successful open. A bare file name gives an empty folder, and
    // ResolveSamplePath then skips the search beside the file.
    SetFileFolder(std::filesystem::path(path).parent_path().string());
    return true;
}

bool CLayerDoc::SaveDocument(const std::string& path) {
    return SaveArchiveDocumentOrSay(*this, path, [this](CObjectArchive& ar) { Serialize(ar); });
}

} // namespace hx
