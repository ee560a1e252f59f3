// Small builders for the sample operation tests: documents filled from a list of samples,
// and a view that records when and how it was told to update.
#pragma once

#include "objects/sample_doc.h"
#include "platform/prompts.h"

#include <cstdint>
#include <vector>

namespace hx::test {

// Gives doc the interleaved audio with the play range and view over all of it, no loop.
inline void FillDoc(CSampleDoc& doc, std::vector<int16_t> audio, bool stereo,
                    uint32_t rate = 44100) {
    doc.stereo = stereo;
    doc.frames = uint32_t(audio.size() / (stereo ? 2 : 1));
    doc.audio = std::move(audio);
    doc.sampleRate = rate;
    doc.pitch = 440.0;
    doc.playStart = doc.loopStart = doc.loopLength = doc.viewStart = 0;
    doc.playLength = doc.viewLength = doc.frames;
    doc.SetModifiedFlag(false);
}

// Records each update with the state the document and the prompts were in at that moment.
class UpdateSpy : public View {
public:
    explicit UpdateSpy(CSampleDoc& doc, const RecordingPrompts* prompts = nullptr)
        : prompts_(prompts) {
        doc.AddView(this);
    }
    void OnUpdate(View*, long hint) override {
        hints.push_back(hint);
        modifiedAtUpdate = GetDocument()->IsModified();
        promptsAtUpdate = prompts_ ? prompts_->Entries().size() : 0;
    }
    std::vector<long> hints;
    bool modifiedAtUpdate = false;
    size_t promptsAtUpdate = 0;

private:
    const RecordingPrompts* prompts_;
};

} // namespace hx::test
