/*
 * Gives samples their audio on first use and takes it back when the cache is over its limit or a
 * load fails. Load puts a sample on the list only after giving it a document, and ReleaseOne
 * relies on that when it reads useCount. ReleaseOne, Clear and Remove all subtract a sample's
 * bytes before they drop its document, because BytesOf reads the size from that document.
 */
#include "objects/sample_cache.h"

#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace hx {
namespace {

uint32_t BytesOf(const CSample* sample) {
    const CSampleDoc* doc = sample->GetDocument();
    return doc ? static_cast<uint32_t>(doc->ByteSize()) : 0;
}

} // namespace

CSampleCache::~CSampleCache() {
    list_.clear(); // the samples delete their loaded documents
}

CSample* CSampleCache::Load(CSample* sample, const std::string& path) {
    if (sample->GetDocument()) return sample;
    // The limit is checked before the new size is known, so the total may end above it by the
    // sample just loaded.
    while (bytes_ > limit_ && ReleaseOne()) {
    }
    auto doc = std::make_unique<CSampleDoc>();
    while (!doc->Load(path)) {
        if (!ReleaseOne()) {
            UserPrompts().Show("Could not load " + sample->path, Icon::Exclamation);
            return nullptr;
        }
    }
    // Taken before the move, which leaves doc null.
    const uint32_t bytes = static_cast<uint32_t>(doc->ByteSize());
    sample->SetDocument(std::move(doc));
    list_.push_front(sample);
    bytes_ += bytes;
    return sample;
}

bool CSampleCache::ReleaseOne() {
    for (auto it = list_.rbegin(); it != list_.rend(); ++it) {
        CSample* sample = *it;
        if (sample->GetDocument()->useCount > 0) continue;
        bytes_ -= BytesOf(sample);
        sample->SetDocument(nullptr);
        // A reverse iterator's base() is one element past the one it names, so the step to
        // next(it) makes base() point at this sample.
        list_.erase(std::next(it).base());
        return true;
    }
    return false;
}

void CSampleCache::Clear() {
    for (CSample* sample : list_) {
        bytes_ -= BytesOf(sample);
        sample->SetDocument(nullptr);
    }
    list_.clear();
}

void CSampleCache::Remove(CSample* sample) {
    auto it = std::find(list_.begin(), list_.end(), sample);
    if (it == list_.end()) return;
    bytes_ -= BytesOf(sample);
    sample->SetDocument(nullptr);
    list_.erase(it);
}

} // namespace hx
