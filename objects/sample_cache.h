// CSampleCache: the sample audio an instrument bank has loaded, newest first, under a byte
// limit of its own. Audio is loaded on first use; before a new sample is loaded, the
// earliest loaded documents that no voice holds in use are released until the cache is
// within its limit, and a load that fails (short of memory) releases one more and tries
// again. Audio in use is never released except by Clear.
#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace hx {

class CSample;

class CSampleCache {
public:
    static constexpr uint32_t kDefaultLimit = 8000000;

    CSampleCache() = default;
    ~CSampleCache();
    CSampleCache(const CSampleCache&) = delete;
    CSampleCache& operator=(const CSampleCache&) = delete;

    // The sample with its audio loaded from path (the sample's file, as resolved), or null
    // after showing "Could not load " and the sample's stored path.
    CSample* Load(CSample* sample, const std::string& path);
    bool ReleaseOne();            // the earliest loaded document not in use
    void Clear();                 // every loaded document, in use or not
    void Remove(CSample* sample); // forgets one sample (which is being deleted)

    uint32_t Bytes() const { return bytes_; }
    uint32_t Limit() const { return limit_; }
    void SetLimit(uint32_t bytes) { limit_ = bytes; }
    const std::list<CSample*>& List() const { return list_; } // newest first

private:
    std::list<CSample*> list_;
    uint32_t bytes_ = 0;
    uint32_t limit_ = kDefaultLimit;
};

} // namespace hx
