// Player: the real-time output of a render. It owns the render's two 16-bit buffers, their
// tokens ("TovoBuf0", "TovoBuf1", private to the process) and the player thread that hands
// the buffers to the wave device in turn (the protocol is described in realtime_thread.h).
// Everything here is called on the render's thread except the player thread's own loop.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace hx {

class Token;
class RealtimeThreadHandle;

class Player {
public:
    Player(); // creates the two tokens
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    bool HasTokens() const { return tokens_[0] && tokens_[1]; }
    Token* BufferToken(int i) const { return tokens_[i & 1].get(); }
    // What the device opens with and how long each buffer is; kept current by the render.
    void SetFormat(bool stereo, uint32_t rate, uint32_t bufferSamples, bool strictLocking);

    // The two buffers of a Go (samples each); false when memory is short (none are kept).
    bool AllocateBuffers(size_t samples);
    void FreeBuffers();
    bool HasBuffers() const { return buffer0_ && buffer1_; }
    int16_t* FillBuffer() const { return fillBuffer_; }

    // A pass starts filling buffer 0, holding its token when handOver.
    void BeginPass(bool handOver);
    // At the end of a pass: the player ends and the render lets go of its buffer's token.
    void EndPass(bool handOver);
    // After each chunk: the fill buffer becomes the other one and, when exchange, the
    // tokens are exchanged in the strict-locking order.
    void SwitchBuffers(bool exchange);

    void Start(bool suspended);
    void Suspend();
    void Resume();
    void End(); // thread exit := 1, resume it, wait for it, forget it
    bool Running() const { return thread_ != nullptr; }
    void Play(); // the player thread's body, for a thread that exists

private:
    void PlayBuffers(RealtimeThreadHandle& player);
    bool TakeBufferToken(RealtimeThreadHandle& player, int& buffer);

    std::shared_ptr<Token> tokens_[2];
    std::shared_ptr<RealtimeThreadHandle> thread_;
    std::unique_ptr<int16_t[]> buffer0_;
    std::unique_ptr<int16_t[]> buffer1_;
    int16_t* fillBuffer_ = nullptr;
    int bufferSwitch_ = 0;
    std::atomic<int> threadExit_{0};
    std::atomic<bool> stereo_{true};
    std::atomic<uint32_t> rate_{44100};
    std::atomic<uint32_t> bufferSamples_{44100};
    std::atomic<bool> strictLocking_{false};
};

} // namespace hx
