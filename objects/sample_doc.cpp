// CSampleDoc: fields, the marker rules and the range operations. The files are in
// sample_doc_files.cpp.
#include "objects/sample_doc.h"

#include <algorithm>
#include <cmath>

#include "platform/prompts.h"

namespace hx {
namespace {

// Says why a marker cannot go where it was asked to; false, for the setter to return.
bool Refuse(const char* text) {
    UserPrompts().Show(text, Icon::Exclamation);
    return false;
}

// A marker asked to go beyond the audio only beeps; false, for the setter to return.
bool RefuseOffTheAudio() {
    UserPrompts().Beep();
    return false;
}

// Sets a range: start limited to frames - 2 (and to 0 when there are fewer than two
// frames), length to the frames from start to the end.
void SetLimitedRange(uint32_t frames, uint32_t start, uint32_t length, uint32_t& rangeStart,
                     uint32_t& rangeLength) {
    const int64_t lastStart = std::max<int64_t>(0, int64_t(frames) - 2);
    rangeStart = static_cast<uint32_t>(std::min<int64_t>(start, lastStart));
    rangeLength = static_cast<uint32_t>(std::min<int64_t>(length, int64_t(frames) - rangeStart));
}

} // namespace

void CSampleDoc::InitNew() {
    audio.assign(1000, 0);
    frames = 1000;
    stereo = false;
    sampleRate = 44100;
    pitch = 440.0;
    loopPitch = 0.0;
    compensate = 0;
    playStart = 0;
    playLength = 1000;
    loopStart = 0;
    loopLength = 0;
    viewStart = 0;
    viewLength = 1000;
}

// Markers from a file may lie beyond the audio; they are brought within it so that no
// reader of the markers goes past the end:
// - no audio: every marker is 0;
// - a play start at or past the end makes the play range the whole sample; a stop past the
//   end moves to the end (a play length of 0 stays 0);
// - a loop that starts at or past the end is dropped (start and length 0); a loop end past
//   the end moves to the end;
// - a view that starts at or past the end shows the whole sample; a view end past the end
//   moves to the end.
void CSampleDoc::ClampMarkersToAudio() {
    if (frames == 0) {
        playStart = playLength = loopStart = loopLength = viewStart = viewLength = 0;
        return;
    }
    if (playStart >= frames) {
        playStart = 0;
        playLength = frames;
    }
    playLength = std::min(playLength, frames - playStart);
    if (loopStart >= frames) loopStart = loopLength = 0;
    loopLength = std::min(loopLength, frames - loopStart);
    if (viewStart >= frames) {
        viewStart = 0;
        viewLength = frames;
    }
    viewLength = std::min(viewLength, frames - viewStart);
}

void CSampleDoc::SetAudio(std::vector<int16_t> data, uint32_t frameCount, uint32_t rate) {
    audio = std::move(data);
    frames = frameCount;
    sampleRate = rate;
    playStart = playLength = loopStart = loopLength = viewStart = 0;
    viewLength = frameCount;
    SetModifiedFlag();
}

void CSampleDoc::FreeAudio() {
    audio.clear();
    audio.shrink_to_fit();
    frames = 0;
    playStart = playLength = loopStart = loopLength = viewStart = viewLength = 0;
}

bool CSampleDoc::SetPlayStart(uint32_t f) {
    if (f >= frames) return RefuseOffTheAudio();
    const uint32_t stop = PlayStop();
    if (f < stop) {
        if (HasLoop() && f >= LoopEnd()) return Refuse("Can't set sample start after loop end");
        if (HasLoop() && loopStart < f) return Refuse("Can't set sample start inside the loop");
        playStart = f;
        playLength = stop - f;
    } else {
        if (playLength != 0) return Refuse("Can't set sample start after sample stop");
        playStart = f;
        playLength = frames - f;
    }
    SetModifiedFlag();
    return true;
}

bool CSampleDoc::SetPlayStop(uint32_t f) {
    if (f >= frames) return RefuseOffTheAudio();
    if (playStart >= f) return Refuse("Can't set sample stop before sample start");
    if (HasLoop() && loopStart >= f) return Refuse("Can't set sample stop before loop start");
    if (HasLoop() && f < LoopEnd()) return Refuse("Can't set sample stop inside the loop");
    playLength = f - playStart;
    SetModifiedFlag();
    return true;
}

bool CSampleDoc::SetLoopStart(uint32_t f) {
    if (f >= frames) return RefuseOffTheAudio();
    const uint32_t stop = PlayStop();
    if (f < playStart) return Refuse("Can't set loop start before sample start");
    if (f > stop) return Refuse("Can't set loop start after sample stop");
    const uint32_t loopEnd = LoopEnd();
    if (f < loopEnd) {
        loopStart = f;
        loopLength = loopEnd - f;
    } else if (HasLoop()) {
        return Refuse("Can't set loop start after loop end");
    } else {
        loopStart = f;
        loopLength = (playLength == 0 ? frames : stop) - f;
    }
    SetModifiedFlag();
    return true;
}

bool CSampleDoc::SetLoopEnd(uint32_t f) {
    if (f >= frames) return RefuseOffTheAudio();
    if (f <= loopStart) return Refuse("Can't set loop end before loop start");
    if (f > PlayStop()) return Refuse("Can't set loop end after sample stop");
    if (f <= playStart) return Refuse("Can't set loop end before sample start");
    loopLength = f - loopStart;
    SetModifiedFlag();
    return true;
}

// Moves the play range to hold the loop: play start to the loop start when the loop starts
// earlier (the play length stays), then the stop to the loop end when the loop ends later.
// Without a loop there is nothing to hold: the loop start of a sample without a loop is no
// position, and moving the play start to it would lose the range just set.
void CSampleDoc::WidenPlayRange() {
    if (!HasLoop()) return;
    if (loopStart < playStart) playStart = loopStart;
    if (PlayStop() < LoopEnd()) playLength = LoopEnd() - playStart;
}

void CSampleDoc::SetPlayRange(uint32_t start, uint32_t length) {
    SetLimitedRange(frames, start, length, playStart, playLength);
    WidenPlayRange();
    SetModifiedFlag();
}

void CSampleDoc::SetLoop(uint32_t start, uint32_t length) {
    SetLimitedRange(frames, start, length, loopStart, loopLength);
    WidenPlayRange();
    SetModifiedFlag();
}

void CSampleDoc::SetView(uint32_t start, uint32_t length) {
    SetLimitedRange(frames, start, length, viewStart, viewLength);
}

void CSampleDoc::ScrollView(int64_t dStart, int64_t dLength) {
    const int64_t lastStart = std::max<int64_t>(0, int64_t(frames) - 2);
    const int64_t start = std::clamp<int64_t>(int64_t(viewStart) + dStart, 0, lastStart);
    // At least 2 frames, and never more than the sample holds (a sample of fewer than two
    // frames shows what it has).
    int64_t length = std::max<int64_t>(int64_t(viewLength) + dLength, 2);
    length = std::min<int64_t>(length, frames);
    viewStart = static_cast<uint32_t>(std::max<int64_t>(0, std::min(start, frames - length)));
    viewLength = static_cast<uint32_t>(length);
}

void CSampleDoc::MoveLoop(int64_t dStart, int64_t dLength) {
    const int64_t lastStart = std::max<int64_t>(0, int64_t(frames) - 2);
    loopStart = static_cast<uint32_t>(std::clamp<int64_t>(loopStart + dStart, 0, lastStart));
    const int64_t length = int64_t(loopLength) + dLength;
    loopLength = static_cast<uint32_t>(
        std::min<int64_t>(length < 0 ? 2 : length, int64_t(frames) - loopStart));
    WidenPlayRange();
    SetModifiedFlag();
}

bool CSampleDoc::LoopPitchOffset(int& cents) {
    if (!HasLoop()) {
        loopPitch = 0.0;
        return false;
    }
    const double r = (double(sampleRate) / double(loopLength)) / pitch;
    if (!(r <= 2.0 && r >= 0.5)) { // also refuses a pitch of 0 (r infinite or undefined)
        loopPitch = 0.0;
        return false;
    }
    const double c = std::trunc(std::log2(r) * 1200.0);
    if (std::fabs(c) > 200.0) {
        loopPitch = 0.0;
        return false;
    }
    cents = static_cast<int>(c);
    return true;
}

} // namespace hx
