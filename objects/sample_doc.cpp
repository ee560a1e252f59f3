// CSampleDoc: fields, the marker rules and the range operations. The files are in
// sample_doc_files.cpp.
#include "objects/sample_doc.h"

#include <algorithm>
#include <cmath>

#include "platform/prompts.h"

namespace hx {
namespace {

void Refuse(const char* text) {
    UserPrompts().Show(text, Icon::Exclamation);
}

// start limited to frames - 2 (and to 0 when there are fewer than two frames), length to
// the frames from start to the end.
void LimitRange(uint32_t frames, uint32_t& start, uint32_t& length) {
    const int64_t lastStart = std::max<int64_t>(0, int64_t(frames) - 2);
    start = static_cast<uint32_t>(std::min<int64_t>(start, lastStart));
    length = static_cast<uint32_t>(std::min<int64_t>(length, int64_t(frames) - start));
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
    if (f >= frames) {
        UserPrompts().Beep();
        return false;
    }
    const uint32_t stop = PlayStop();
    if (f < stop) {
        if (HasLoop() && f >= LoopEnd()) {
            Refuse("Can't set sample start after loop end");
            return false;
        }
        if (HasLoop() && loopStart < f) {
            Refuse("Can't set sample start inside the loop");
            return false;
        }
        playStart = f;
        playLength = stop - f;
    } else {
        if (playLength != 0) {
            Refuse("Can't set sample start after sample stop");
            return false;
        }
        playStart = f;
        playLength = frames - f;
    }
    SetModifiedFlag();
    return true;
}

bool CSampleDoc::SetPlayStop(uint32_t f) {
    if (f >= frames) {
        UserPrompts().Beep();
        return false;
    }
    if (playStart >= f) {
        Refuse("Can't set sample stop before sample start");
        return false;
    }
    if (HasLoop() && loopStart >= f) {
        Refuse("Can't set sample stop before loop start");
        return false;
    }
    if (HasLoop() && f < LoopEnd()) {
        Refuse("Can't set sample stop inside the loop");
        return false;
    }
    playLength = f - playStart;
    SetModifiedFlag();
    return true;
}

bool CSampleDoc::SetLoopStart(uint32_t f) {
    if (f >= frames) {
        UserPrompts().Beep();
        return false;
    }
    const uint32_t stop = PlayStop();
    if (f < playStart) {
        Refuse("Can't set loop start before sample start");
        return false;
    }
    if (f > stop) {
        Refuse("Can't set loop start after sample stop");
        return false;
    }
    const uint32_t loopEnd = LoopEnd();
    if (f < loopEnd) {
        loopStart = f;
        loopLength = loopEnd - f;
    } else if (HasLoop()) {
        Refuse("Can't set loop start after loop end");
        return false;
    } else {
        loopStart = f;
        loopLength = (playLength == 0 ? frames : stop) - f;
    }
    SetModifiedFlag();
    return true;
}

bool CSampleDoc::SetLoopEnd(uint32_t f) {
    if (f >= frames) {
        UserPrompts().Beep();
        return false;
    }
    if (f <= loopStart) {
        Refuse("Can't set loop end before loop start");
        return false;
    }
    if (f > PlayStop()) {
        Refuse("Can't set loop end after sample stop");
        return false;
    }
    if (f <= playStart) {
        Refuse("Can't set loop end before sample start");
        return false;
    }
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
    LimitRange(frames, start, length);
    playStart = start;
    playLength = length;
    WidenPlayRange();
    SetModifiedFlag();
}

void CSampleDoc::SetLoop(uint32_t start, uint32_t length) {
    LimitRange(frames, start, length);
    loopStart = start;
    loopLength = length;
    WidenPlayRange();
    SetModifiedFlag();
}

void CSampleDoc::SetView(uint32_t start, uint32_t length) {
    LimitRange(frames, start, length);
    viewStart = start;
    viewLength = length;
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
