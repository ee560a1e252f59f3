// The sample cache as the renderer reports it: the status line (cache bytes and the
// system's memory figures) and the listing of the cached samples.
#include "engine/tovo_doc.h"

#include "objects/layer_doc.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/system.h"

#include <chrono>
#include <cstdio>

namespace hx {
namespace {

constexpr double kMega = double(0.000001f); // the single-precision factor

// The system's memory figures, read at most every 200 ms: the status line is updated for
// every note, and reading the figures costs a file read.
MemoryStatus RecentMemoryStatus() {
    using Clock = std::chrono::steady_clock;
    static MemoryStatus status;
    static Clock::time_point readAt;
    static bool read = false;
    Clock::time_point now = Clock::now();
    if (!read || now - readAt > std::chrono::milliseconds(200)) {
        status = QueryMemoryStatus();
        readAt = now;
        read = true;
    }
    return status;
}

} // namespace

void CTovoDoc::UpdateCacheStatus() {
    MemoryStatus memory = RecentMemoryStatus();
    const double bytes = layerDoc_ ? double(layerDoc_->CacheBytes()) : 0.0;
    const double used = double(memory.totalBytes - memory.availableBytes);
    char text[160];
    std::snprintf(text, sizeof text, "Cache in use %.3f Mb   Pagefile used/available %.3f/%.3f Mb",
                  bytes * kMega, used * kMega, double(memory.availableBytes) * kMega);
    statusText_ = text; // the string keeps its capacity: no allocation after the first
    if (showCache_) UpdateAllViews(nullptr, kHintCache);
}

std::string CTovoDoc::CacheListing() const {
    std::string text;
    if (!layerDoc_ || layerDoc_->CacheList().empty()) return text;
    unsigned long total = 0;
    char line[128];
    for (const CSample* sample : layerDoc_->CacheList()) {
        const CSampleDoc* doc = sample->GetDocument();
        unsigned long bytes = doc ? (unsigned long)doc->ByteSize() : 0;
        std::snprintf(line, sizeof line, "%-25.25s (%d) %8lu\n", sample->name.c_str(),
                      doc ? doc->useCount : 0, bytes);
        text += line;
        total += bytes;
    }
    std::snprintf(line, sizeof line, "---\nTotal                         %8lu", total);
    text += line;
    return text;
}

} // namespace hx
