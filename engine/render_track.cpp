// One chunk of a pass: every selected track replays its events up to the end of the chunk,
// starting voices for the note-ons inside it and mixing its voices between events.
//
// Channel state (program, bend, pressure) and the controller writes come from replaying
// the track from its first event. The reference replay does exactly that for every chunk;
// the continued replay keeps, per track, where the previous chunk left off, the channel
// state at that point and the last value the track wrote into each controller, and writes
// those values again at the start of each chunk, as the full replay would. Both give the
// same audio bit for bit; the continued replay costs time in proportion to the song.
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

void CTovoDoc::ResetReplay(TrackReplay& r, bool clearWrites) {
    CPatch* first = patchDoc_ ? patchDoc_->GetPatch(0, true) : nullptr;
    r.next = 0;
    std::fill(std::begin(r.patch), std::end(r.patch), first);
    if (percussionDoc_) r.patch[9] = percussionDoc_->GetPatch(0, true);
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

void CTovoDoc::RenderChunk(float* mix, uint32_t chunkStart, uint32_t frames, uint64_t trackMask) {
    for (int t = 1; t < 64; ++t) {
        if (!((trackMask >> t) & 1) || t >= song_.TrackCount()) continue;
        RenderTrack(mix, chunkStart, frames, t);
        // After the track's mix: its messages, its finished voices, the cache status.
        renderer_.diagnostics_.Drain();
        renderer_.Voices().Retire();
        UpdateCacheStatus();
        progress_[t] = chunkStart + frames;
        if (!showCache_) UpdateAllViews(nullptr, t);
        if (pump_) pump_();
        if (stopRequest_) return;
        if (clearCacheRequest_) {
            clearCacheRequest_ = 0;
            while (layerDoc_->ReleaseOneSample()) {
            }
        }
    }
}

void CTovoDoc::RenderTrack(float* mix, uint32_t chunkStart, uint32_t frames, int track) {
    RenderJob& job = Job();
    TrackReplay& r = job.replay[track & 63];
    if (job.referenceReplay) {
        ResetReplay(r, false);
    } else {
        // What the replay of the events before this chunk writes into the shared table.
        for (uint16_t i = 0; i < r.writeCount; ++i) {
            int c = r.writes[i] >> 7, n = r.writes[i] & 127;
            controllers_[c][n] = r.value[c][n];
        }
    }
    // The mixer reads the track's channel state from the document.
    std::copy(std::begin(r.bend), std::end(r.bend), renderer_.pitchBend_);
    std::copy(std::begin(r.pressure), std::end(r.pressure), renderer_.channelPressure_);
    if (song_.Track(track).events.empty()) return;
    ReplayEvents(r, mix, chunkStart, frames, track, !job.referenceReplay);
}

void CTovoDoc::ReplayEvents(TrackReplay& r, float* mix, uint32_t pos, uint32_t frames, int track,
                            bool record) {
    const std::vector<MidiEvent>& events = song_.Track(track).events;
    const size_t last = events.size() - 1;
    const uint32_t end = pos + frames;
    const uint32_t channels = stereoOut_ ? 2 : 1;
    const uint32_t padding = Job().padding;
    uint32_t mixed = pos;
    for (size_t i = r.next; i <= last; ++i) {
        const MidiEvent& e = events[i];
        uint32_t d = e.time;
        if (i == last) d += padding;
        d = std::min(d, end);
        if (d > pos && d != mixed)
            MixVoices(track, mix + size_t(mixed - pos) * channels, d - mixed);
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
            controllers_[n][number] = value;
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
            r.patch[n] = PatchDocFor(n)->GetPatch(e.data1 & 0xFF, true);
            break;
        case 0xD:
            renderer_.channelPressure_[n] = r.pressure[n] = uint8_t(e.data1);
            break;
        case 0xE:
            renderer_.pitchBend_[n] = r.bend[n] = int16_t(int(e.data1) - 8192);
            break;
        default:
            break;
        }
        if (pos <= d) mixed = d;
    }
    if (record) r.next = uint32_t(events.size());
}

void CTovoDoc::StartVoices(int track, uint16_t key, uint16_t velocity, uint16_t channel,
                           uint32_t duration, CPatch* patch) {
    if (!patch) return;
    RenderJob& job = Job();
    const CLayerParams* previous = nullptr;
    for (const auto& entry : patch->layerParams) {
        const CLayerParams& lp = *entry;
        if (!lp.layerName.empty()) {
            CLayer* layer = layerDoc_->FindLayer(lp.layerName, true);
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
                init.stereo = stereoOut_;
                init.controllers = controllers_[channel & 15];
                init.outputRate = outputSampleRate_;
                init.layerDoc = layerDoc_.get();
                init.stopRequest = &stopRequest_;
                CActiveVoice* voice = renderer_.Voices().Take();
                if (!voice && renderer_.Voices().Retire() != 0) voice = renderer_.Voices().Take();
                if (!voice) {
                    UserPrompts().Show("Error creating voice", Icon::Exclamation);
                    return;
                }
                voice->Start(init);
                if (voice->LoadFailed()) job.sampleLoadFailed = true;
                job.peakSampleBytes =
                    std::max<uint64_t>(job.peakSampleBytes, layerDoc_->CacheBytes());
                if (voice->level != 0.0f) {
                    if (renderer_.Voices().Live() >= maxVoices_ &&
                        renderer_.Voices().RetireOldest())
                        ++job.stolenVoices;
                    renderer_.Voices().Add(voice, eventTime_);
                    ++notesCounter_;
                } else {
                    renderer_.Voices().GiveBack(voice);
                }
            }
        }
        previous = &lp;
    }
}

} // namespace hx
