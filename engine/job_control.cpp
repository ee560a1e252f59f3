// The job commands that reach a running render: they only set flags that the render polls
// after every track (Stop, Clear Cache), switch the progress display, or switch real-time
// output and its player thread (Sound). And the enabled and checked states of the six.
#include "engine/tovo_doc.h"

namespace hx {

void CTovoDoc::Stop() {
    stopRequest_ = 1;
}

void CTovoDoc::ClearCache() {
    clearCacheRequest_ = 1;
}

void CTovoDoc::Progress() {
    showCache_ = !showCache_;
    if (!showCache_) UpdateAllViews(nullptr, kHintAll);
}

void CTovoDoc::Sound() {
    if (!realtimePossible_) return;
    if (soundOn_) {
        soundOn_ = 0;
        if (HasRealtimeThread()) SuspendRealtimeThread();
        return;
    }
    soundOn_ = 1;
    if (HasRealtimeThread()) {
        ResumeRealtimeThread();
    } else {
        StartRealtimeThread(true);
        if (busy_) ResumeRealtimeThread();
    }
}

CommandState CTovoDoc::GetCommandState(int command) const {
    CommandState s;
    switch (command) {
    case kCmdSettings:
    case kCmdGo:
        s.enabled = HasMidiFile() && !busy_;
        break;
    case kCmdStop:
        s.enabled = busy_ != 0;
        break;
    case kCmdClearCache:
        s.enabled = busy_ && !clearCacheRequest_;
        break;
    case kCmdProgress:
        s.enabled = true;
        s.checked = showCache_ != 0;
        break;
    case kCmdSound:
        s.enabled = realtimePossible_ != 0;
        s.checked = soundOn_ != 0;
        break;
    default:
        break;
    }
    return s;
}

} // namespace hx
