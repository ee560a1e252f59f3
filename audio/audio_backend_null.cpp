/*
 * Plays blocks without a device: a player thread pulls samples from the queue into a scratch
 * buffer, captures them if a path was given, and sleeps to keep real time unless fast. Write
 * pushes a block and wakes the player, while finished headers go out through the notifier's own
 * thread. Open starts the notifier, then the player. Reset and Close stop the player before they
 * touch the queue, because its playing state belongs to one thread at a time.
 */
#include "audio/audio_backend_null.h"

#include "audio/audio_backend_queue.h"
#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "platform/riff.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace hx {
namespace {

class NullBackend : public AudioBackend {
public:
    NullBackend(bool fast, std::string capturePath)
        : fast_(fast), capturePath_(std::move(capturePath)) {}
    ~NullBackend() override { Close(); }

    bool Supports(const WaveFormat& f) override {
        // The rate must not be 0 because Play divides by it.
        return (f.channels == 1 || f.channels == 2) && f.rate > 0 && f.rate <= 1000000;
    }
    int Open(const WaveFormat& format, Done done) override;
    int Write(const WaveBlock& block) override;
    void BreakLoop() override { queue_.BreakLoop(); }
    void Reset() override;
    void Close() override;
    std::string ErrorText(int code) const override {
        if (code == kAudioCaptureFile) return captureError_;
        return AudioBackend::ErrorText(code);
    }

private:
    void StartPlayer();
    void StopPlayer();
    void Play();
    void Capture(const int16_t* data, size_t n);

    bool fast_;
    std::string capturePath_;
    std::string captureError_;
    WaveFormat format_;
    bool open_ = false;
    CompletionNotifier notifier_;
    PlayQueue queue_{notifier_};
    std::thread player_;
    std::atomic<bool> stopPlayer_{false};
    // A wake counter for the player, not a count of blocks: StopPlayer raises it too.
    std::atomic<uint32_t> written_{0};
    std::vector<int16_t> scratch_;
    std::unique_ptr<AtomicFile> capture_;
    uint64_t capturedBytes_ = 0;
};

int NullBackend::Open(const WaveFormat& format, Done done) {
    Close();
    if (!Supports(format)) return kAudioInvalidParameter;
    format_ = format;
    if (!capturePath_.empty()) {
        capture_ = std::make_unique<AtomicFile>(capturePath_);
        // The data size is still unknown, so this header says 0 and Close writes the real one over
        // it.
        auto header = PcmWavHeader(uint16_t(format_.channels), format_.rate, 0);
        if (!capture_->Open() || !capture_->Write(header.data(), header.size())) {
            // The text is built before capture_ is reset, since the reason comes from that object.
            captureError_ =
                "Cannot write the capture file " + capturePath_ + ": " + capture_->Error();
            capture_.reset();
            return kAudioCaptureFile;
        }
        capturedBytes_ = 0;
    }
    // Blocks of 10 ms at the pace of real time; larger ones when fast.
    size_t frames = fast_ ? 4096 : std::max<size_t>(1, format_.rate / 100);
    // At 44100 Hz in stereo this is 441 frames, or 882 samples, per pull.
    scratch_.assign(frames * size_t(format_.channels), 0);
    notifier_.Start(std::move(done));
    open_ = true;
    StartPlayer();
    return kAudioOk;
}

int NullBackend::Write(const WaveBlock& block) {
    if (!open_) return kAudioNotOpen;
    if (!queue_.Push(block)) return kAudioQueueFull;
    written_.fetch_add(1, std::memory_order_acq_rel);
    written_.notify_one();
    return kAudioOk;
}

void NullBackend::StartPlayer() {
    stopPlayer_.store(false);
    player_ = std::thread([this] { Play(); });
}

void NullBackend::StopPlayer() {
    if (!player_.joinable()) return;
    // The flag is set before the counter changes, so a player woken by the change sees it. The
    // join may have to wait out the current pacing sleep.
    stopPlayer_.store(true, std::memory_order_release);
    written_.fetch_add(1, std::memory_order_acq_rel);
    written_.notify_one();
    player_.join();
}

void NullBackend::Play() {
    using Clock = std::chrono::steady_clock;
    auto due = Clock::now();
    for (;;) {
        // Read before the pull: if a block arrives after an empty pull, the counter no longer
        // equals seen and the wait returns at once instead of missing it.
        uint32_t seen = written_.load(std::memory_order_acquire);
        if (stopPlayer_.load(std::memory_order_acquire)) return;
        size_t got = queue_.Pull(scratch_.data(), scratch_.size());
        if (got == 0) {
            written_.wait(seen, std::memory_order_acquire);
            // Idle time is dropped here; otherwise the player would rush through the next blocks
            // to catch up with an old deadline.
            due = Clock::now();
            continue;
        }
        Capture(scratch_.data(), got);
        if (!fast_) {
            auto frames = got / size_t(format_.channels);
            // The deadline moves by the length of the audio, 441 frames at 44100 Hz giving 10000
            // microseconds, so a late wake-up shortens the next sleep rather than adding up. Pull
            // has already posted the blocks that ended in this buffer, so their reports can come
            // before this sleep ends.
            due += std::chrono::microseconds(frames * 1000000 / format_.rate);
            std::this_thread::sleep_until(due);
        }
    }
}

void NullBackend::Capture(const int16_t* data, size_t n) {
    if (!capture_) return;
    std::vector<uint8_t> bytes(n * 2);
    for (size_t i = 0; i < n; ++i)
        PutLe16(bytes.data() + 2 * i, uint16_t(data[i]));
    capture_->Write(bytes.data(), bytes.size());
    capturedBytes_ += bytes.size();
}

void NullBackend::Reset() {
    if (!open_) return;
    StopPlayer();
    // Needs the player stopped. Blocks returned here are not captured beyond what was already
    // pulled.
    queue_.ReturnAll();
    notifier_.Flush();
    StartPlayer();
}

void NullBackend::Close() {
    if (!open_) return;
    StopPlayer();
    queue_.ReturnAll();
    notifier_.Flush();
    notifier_.Stop();
    open_ = false;
    if (capture_) {
        // The same header as in Open, now with the size. It must have the same length, or it would
        // run into the samples.
        auto header =
            PcmWavHeader(uint16_t(format_.channels), format_.rate, uint32_t(capturedBytes_));
        std::FILE* f = capture_->Stream();
        if (f && std::fseek(f, 0, SEEK_SET) == 0) capture_->Write(header.data(), header.size());
        capture_->Commit();
        capture_.reset();
    }
}

} // namespace

std::unique_ptr<AudioBackend> MakeNullBackend(bool fast, std::string capturePath) {
    return std::make_unique<NullBackend>(fast, std::move(capturePath));
}

} // namespace hx
