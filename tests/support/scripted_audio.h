// A scripted audio output for tests of the wave device and what plays through it: blocks
// finish when the test says so, and every call can be told to fail.
#pragma once

#include "audio/audio_backend.h"
#include "audio/audio_backend_queue.h"
#include "audio/wave_device.h"
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace hx::test {

// What the scripted output saw and what it is told to answer.
struct Script {
    bool supports = true;
    int openError = kAudioOk;
    int prepareError = kAudioOk;
    int writeError = kAudioOk;
    std::mutex mutex;
    std::vector<WaveBlock> written;
    std::vector<int> outstanding; // headers written and not yet reported
    CompletionNotifier* notifier = nullptr;

    // Reports the oldest outstanding block as played, and waits until it is reported.
    void CompleteOldest() {
        int header;
        {
            std::lock_guard lock(mutex);
            ASSERT_FALSE(outstanding.empty());
            header = outstanding.front();
            outstanding.erase(outstanding.begin());
        }
        notifier->Post(header);
        notifier->Flush();
    }
    size_t Outstanding() {
        std::lock_guard lock(mutex);
        return outstanding.size();
    }
};

// An output that plays nothing by itself: blocks finish when the test says so.
class ScriptedBackend : public AudioBackend {
public:
    explicit ScriptedBackend(std::shared_ptr<Script> s) : s_(std::move(s)) {}
    ~ScriptedBackend() override { Close(); }
    bool Supports(const WaveFormat&) override { return s_->supports; }
    int Open(const WaveFormat&, Done done) override {
        if (s_->openError) return s_->openError;
        notifier_.Start(std::move(done));
        s_->notifier = &notifier_;
        return kAudioOk;
    }
    int Prepare(const WaveBlock& b) override {
        return s_->prepareError ? s_->prepareError : AudioBackend::Prepare(b);
    }
    int Write(const WaveBlock& b) override {
        if (s_->writeError) return s_->writeError;
        std::lock_guard lock(s_->mutex);
        s_->written.push_back(b);
        s_->outstanding.push_back(b.header);
        return kAudioOk;
    }
    void BreakLoop() override {}
    void Reset() override {
        std::vector<int> returned;
        {
            std::lock_guard lock(s_->mutex);
            returned.swap(s_->outstanding);
        }
        for (int h : returned)
            notifier_.Post(h);
        notifier_.Flush();
    }
    void Close() override {
        Reset();
        notifier_.Stop();
    }
    std::string ErrorText(int code) const override {
        return code == 77 ? "The scripted output failed." : AudioBackend::ErrorText(code);
    }

private:
    std::shared_ptr<Script> s_;
    CompletionNotifier notifier_;
};

// Installs the scripted output and recording prompts for each test; closes the device after.
class ScriptedAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ =
            SetAudioBackendFactory([s = script_] { return std::make_unique<ScriptedBackend>(s); });
        SetWaveMinimumLoop(0);
    }
    void TearDown() override {
        CloseWaveDevice();
        SetAudioBackendFactory(previous_);
        SetWaveMinimumLoop(0);
    }

    std::shared_ptr<Script> script_ = std::make_shared<Script>();
    RecordingPrompts prompts_;
    ScopedPrompts installed_{prompts_};
    AudioBackendFactory previous_;
    std::vector<int16_t> data_ = std::vector<int16_t>(4000, 7);
};

} // namespace hx::test
