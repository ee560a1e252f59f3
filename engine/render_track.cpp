// One chunk of a pass: every selected track replays its events up to the end of the chunk,
// starting voices for the note-ons inside it and mixing its voices between events.
//
// Channel state (program, bend, pressure) and the controller writes come from replaying
// the track from its first event. The reference replay does exactly that for every chunk;
// the continued replay keeps, per track, where the previous chunk left off, the channel
// state at that point and the last value the track wrote into each controller, and writes
// those values again at the start of each chunk, as the full replay would. Both give the
// same audio bit for bit; the continued replay costs time in proportion to the song.
#include "engine/renderer.h"

#include "engine/tovo_doc.h"

#include "engine/active_voice.h"
#include "engine/render_job.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "platform/prompts.h"

#include <algorithm>

namespace hx {

void CRenderer::ResetReplay(TrackReplay& r, bool clearWrites) {
    CPatch* first = doc_.patchDoc_ ? doc_.patchDoc_->GetPatch(0, true) : nullptr;
    r.next = 0;
    std::fill(std::begin(r.patch), std::end(r.patch), first);
    if (doc_.percussionDoc_) r.patch[9] = doc_.percussionDoc_->GetPatch(0, true);
    std::fill(std::begin(r.bend), std::end(r.bend), int16_t(0));
    std::fill(std::begin(r.pressure), std::end(r.pressure), uint8_t(0));
    if (clearWrites) {
        for (uint16_t i = 0; i < r.writeCount; ++i) {
            int c = r.writes[i] >> 7, n = r.writes[i] & 127;
            r.written[c][n >> 6] &= ~(uint64_t{1} << (n & 63));
        }
        r.writeCount = 0;
    }
}

void CRenderer::RenderChunk(float* mix, uint32_t chunkStart, uint32_t frames, uint64_t trackMask) {
    for (int t = 1; t < 64; ++t) {
        if (!((trackMask >> t) & 1) || t >= doc_.song_.TrackCount()) continue;
        RenderTrack(mix, chunkStart, frames, t);
        // After the track's mix: its messages, its finished voices, the cache status.
        diagnostics_.Drain();
        activeVoices_.Retire();
        doc_.UpdateCacheStatus();
        doc_.progress_[t] = chunkStart + frames;
        if (!doc_.showCache_) doc_.UpdateAllViews(nullptr, t);
        if (doc_.pump_) doc_.pump_();
        if (doc_.stopRequest_) return;
        if (doc_.clearCacheRequest_) {
            doc_.clearCacheRequest_ = 0;
            while (doc_.layerDoc_->ReleaseOneSample()) {
            }
        }
    }
}

void CRenderer::RenderTrack(float* mix, uint32_t chunkStart, uint32_t frames, int track) {
    RenderJob& job = doc_.Job();
    TrackReplay& r = job.replay[track & 63];
    if (job.referenceReplay) {
        ResetReplay(r, false);
    } else {
        // What the replay of the events before this chunk writes into the shared table.
        for (uint16_t i = 0; i < r.writeCount; ++i) {
            int c = r.writes[i] >> 7, n = r.writes[i] & 127;
            doc_.controllers_[c][n] = r.value[c][n];
        }
    }
    // The mixer reads the track's channel state from the document.
    std::copy(std::begin(r.bend), std::end(r.bend), pitchBend_);
    std::copy(std::begin(r.pressure), std::end(r.pressure), channelPressure_);
    if (doc_.song_.Track(track).events.empty()) return;
    ReplayEvents(r, mix, chunkStart, frames, track, !job.referenceReplay);
}

void CRenderer::ReplayEvents(TrackReplay& r, float* mix, uint32_t pos, uint32_t frames, int track,
                             bool record) {
    const std::vector<MidiEvent>& events = doc_.song_.Track(track).events;
    const size_t last = events.size() - 1;
    const uint32_t end = pos + frames;
    const uint32_t channels = doc_.stereoOut_ ? 2 : 1;
    const uint32_t padding = doc_.Job().padding;
    uint32_t mixed = pos;
    for (size_t i = r.next; i <= last; ++i) {
        const MidiEvent& e = events[i];
        uint32_t d = e.time;
        if (i == last) d += padding;
        d = std::min(d, end);
        // Times can fall by a sample where a tempo change meets a rounded event time (and
        // by more in a hostile file): what is mixed is never mixed again.
        if (d > pos && d > mixed) MixVoices(track, mix + size_t(mixed - pos) * channels, d - mixed);
        if (d >= end) {
            if (record) r.next = uint32_t(i);
            return;
        }
        const int n = e.status & 15;
        switch (e.status >> 4) {
        case 0x8:
        case 0xB: {
            // Polyphonic key pressure (An) is not a controller and leaves the table alone.
            const int number = e.data1 & 127;
            const uint8_t value = uint8_t(e.data2);
            doc_.controllers_[n][number] = value;
            if (record) {
                uint64_t& bits = r.written[n][number >> 6];
                const uint64_t bit = uint64_t{1} << (number & 63);
                if (!(bits & bit)) {
                    bits |= bit;
                    r.writes[r.writeCount++] = uint16_t(n * 128 + number);
                }
                r.value[n][number] = value;
            }
            break;
        }
        case 0x9:
            if (e.data2 != 0 && d >= pos) {
                eventTime_ = d;
                StartVoices(track, e.data1, e.data2, uint16_t(n), e.duration, r.patch[n]);
            }
            break;
        case 0xC:
            r.patch[n] = doc_.PatchDocFor(n)->GetPatch(e.data1 & 0xFF, true);
            break;
        case 0xD:
            channelPressure_[n] = r.pressure[n] = uint8_t(e.data1);
            break;
        case 0xE:
            pitchBend_[n] = r.bend[n] = int16_t(int(e.data1) - 8192);
            break;
        default:
            break;
        }
        mixed = std::max(mixed, d);
    }
    if (record) r.next = uint32_t(events.size());
}

void CRenderer::StartVoices(int track, uint16_t key, uint16_t velocity, uint16_t channel,
                            uint32_t duration, CPatch* patch) {
    if (!patch) return;
    RenderJob& job = doc_.Job();
    const CLayerParams* previous = nullptr;
    for (const auto& entry : patch->layerParams) {
        const CLayerParams& lp = *entry;
        if (!lp.layerName.empty()) {
            CLayer* layer = doc_.layerDoc_->FindLayer(lp.layerName, true);
            CSample* sample = nullptr;
            if (layer && layer->Lookup(key, sample) && sample) {
                VoiceInit init;
                init.key = key;
                init.velocity = velocity;
                init.channel = channel;
                init.track = uint16_t(track);
                init.noteDuration = duration;
                init.patch = patch;
                init.layerParams = &lp;
                init.previousParams = previous;
                init.layer = layer;
                init.sample = sample;
                init.stereo = doc_.stereoOut_;
                init.controllers = doc_.controllers_[channel & 15];
                init.outputRate = doc_.outputSampleRate_;
                init.layerDoc = doc_.layerDoc_.get();
                init.stopRequest = &doc_.stopRequest_;
                CActiveVoice* voice = activeVoices_.Take();
                if (!voice && activeVoices_.Retire() != 0) voice = activeVoices_.Take();
                if (!voice) {
                    UserPrompts().Show("Error creating voice", Icon::Exclamation);
                    return;
                }
                voice->Start(init);
                if (voice->LoadFailed()) job.sampleLoadFailed = true;
                job.peakSampleBytes =
                    std::max<uint64_t>(job.peakSampleBytes, doc_.layerDoc_->CacheBytes());
                if (voice->level != 0.0f) {
                    if (activeVoices_.Live() >= doc_.maxVoices_ && activeVoices_.RetireOldest())
                        ++job.stolenVoices;
                    activeVoices_.Add(voice, eventTime_);
                    ++doc_.notesCounter_;
                } else {
                    activeVoices_.GiveBack(voice);
                }
            }
        }
        previous = &lp;
    }
}

} // namespace hx
