// CSampleDoc's files: the native sample file (an object archive of plain fields) and the
// WAV file (objects/wav_file.h), with their messages.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>

#include "objects/archive.h"
#include "objects/sample_doc.h"
#include "objects/wav_file.h"
#include "platform/prompts.h"
#include "platform/whole_file.h"

namespace hx {
namespace {

// Combined with the frame count in one dword: 0x800003E8 means 1000 frames in stereo, and
// 0x000003E8 means 1000 in mono.
constexpr uint32_t kStereoBit = 0x80000000u;

void Tell(std::string_view text) {
    UserPrompts().Show(text, Icon::Exclamation);
}

std::string CantOpenText(const std::string& path, FileFault fault) {
    const std::string why = FileFaultText(fault);
    return "Loading sample document: can't open file " + path + (why.empty() ? "" : ": " + why);
}

} // namespace

// An empty text tells LoadNativeImage to fail without a message. The endOfFile that Serialize
// throws for audio cut short falls under default, so it is one of the silent causes.
std::string_view SampleLoadFailureText(CArchiveException::Cause cause) {
    switch (cause) {
    case CArchiveException::badIndex:
        return "Error loading sample: bad file format";
    case CArchiveException::badClass:
        return "Error loading sample: bad object type";
    case CArchiveException::generic:
        return "Error loading sample";
    default:
        return "";
    }
}

bool CSampleDoc::IsWavPath(const std::string& path) {
    if (path.size() < 4) return false;
    const char* wav = ".WAV";
    for (size_t i = 0; i < 4; ++i) {
        // toupper is defined only for unsigned char values and EOF, so a path byte above 127 must
        // not reach it as a negative char.
        const auto c = static_cast<unsigned char>(path[path.size() - 4 + i]);
        if (std::toupper(c) != wav[i]) return false;
    }
    return true;
}

// The native file: frame count (bit 31: stereo), play start, play length, the audio, then
// rate, pitch, loop pitch, loop start, loop length, view start, view length and one zero
// dword. Reading accepts a file with or without that last dword. A failed read leaves the
// document as it was.
void CSampleDoc::Serialize(CObjectArchive& ar) {
    if (ar.IsStoring()) {
        // The smaller of the two counts is written, so a frames field larger than the vector
        // cannot make WriteWords read past the end of the audio.
        const size_t values = std::min(audio.size(), size_t(frames) * Channels());
        ar.WriteDword(static_cast<uint32_t>(values / Channels()) | (stereo ? kStereoBit : 0u));
        ar.WriteDword(playStart);
        ar.WriteDword(playLength);
        ar.WriteWords(audio.data(), values);
        ar.WriteDword(sampleRate);
        ar.WriteDouble(pitch);
        ar.WriteDouble(loopPitch);
        ar.WriteDword(loopStart);
        ar.WriteDword(loopLength);
        ar.WriteDword(viewStart);
        ar.WriteDword(viewLength);
        ar.WriteDword(0);
        return;
    }
    const uint32_t count = ar.ReadDword();
    const bool isStereo = (count & kStereoBit) != 0;
    const uint32_t frameCount = count & ~kStereoBit;
    const uint32_t start = ar.ReadDword();
    const uint32_t length = ar.ReadDword();
    const size_t values = size_t(frameCount) * (isStereo ? 2 : 1);
    // Checked before the vector is allocated, so a damaged count cannot ask for gigabytes. With
    // 1000 bytes remaining, at most 500 values are accepted, which is 500 mono or 250 stereo
    // frames.
    if (values > ar.Remaining() / 2) throw CArchiveException(CArchiveException::endOfFile);
    std::vector<int16_t> data(values);
    ar.ReadWords(data.data(), values);
    const uint32_t rate = ar.ReadDword();
    const double filePitch = ar.ReadDouble();
    const double fileLoopPitch = ar.ReadDouble();
    const uint32_t lStart = ar.ReadDword();
    const uint32_t lLength = ar.ReadDword();
    const uint32_t vStart = ar.ReadDword();
    const uint32_t vLength = ar.ReadDword();
    if (ar.Remaining() >= 4) ar.ReadDword(); // the closing zero dword

    // The fields are assigned only from here on, after the last read that can throw. Moving any of
    // these lines up among the reads would leave a half-changed document when the file ends early.
    audio = std::move(data);
    frames = frameCount;
    stereo = isStereo;
    playStart = start;
    playLength = length;
    sampleRate = rate;
    pitch = filePitch;
    loopPitch = fileLoopPitch;
    loopStart = lStart;
    loopLength = lLength;
    viewStart = vStart;
    viewLength = vLength;
    // The native format has no place for this setting, so it is reset rather than kept from the
    // document's previous content.
    compensate = 0;
    // Must come after frames is set, since the markers are limited against the new frame count.
    ClampMarkersToAudio();
}

// Turns each exception of Serialize into a false result. An archive failure leaves the old content
// in place, while running out of memory empties the document and shows nothing, so that the
// cache's Load can release another sample and call again.
bool CSampleDoc::LoadNativeImage(std::string_view image) {
    try {
        CObjectArchive ar(image);
        Serialize(ar);
    } catch (const CArchiveException& e) {
        const std::string_view text = SampleLoadFailureText(e.GetCause());
        if (!text.empty()) Tell(text);
        return false;
    } catch (const std::bad_alloc&) {
        FreeAudio();
        return false;
    }
    return true;
}

// Used by the cache's retry loop, so the same object may be loaded several times until one attempt
// succeeds. Unlike ReadNative, it updates no views for a native file and says nothing when memory
// runs out.
bool CSampleDoc::Load(const std::string& path) {
    if (IsWavPath(path)) return ReadWav(path);
    std::string image;
    bool opened = false;
    FileFault fault = FileFault::none;
    try {
        opened = ReadWholeFile(path, image, kMaxFile32, &fault);
    } catch (const std::bad_alloc&) {
        FreeAudio();
        return false;
    }
    if (!opened) {
        Tell(CantOpenText(path, fault));
        UserPrompts().Beep();
        return false;
    }
    return LoadNativeImage(image);
}

// The editor's counterpart of Load: any archive failure gives the same message, running out of
// memory is reported too, and the views are redrawn after a successful read.
bool CSampleDoc::ReadNative(const std::string& path) {
    std::string image;
    try {
        FileFault fault = FileFault::none;
        if (!ReadWholeFile(path, image, kMaxFile32, &fault)) {
            Tell(CantOpenText(path, fault));
            UserPrompts().Beep();
            return false;
        }
        CObjectArchive ar(image);
        Serialize(ar);
    } catch (const CArchiveException&) {
        Tell("Unexpected file format.");
        return false;
    } catch (const std::bad_alloc&) {
        FreeAudio();
        Tell("Not enough memory");
        return false;
    }
    UpdateAllViews(nullptr, 0);
    return true;
}

bool CSampleDoc::WriteNative(const std::string& path) {
    bool ok = false;
    try {
        // Serialize takes its storing branch here, because the archive passed in is one that
        // stores. The modified flag is cleared only once the whole file is reported as stored, so
        // a failed save still counts as unsaved changes.
        ok = StoreArchiveFile(path, [this](CObjectArchive& ar) { Serialize(ar); });
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        Tell("Failed to save document.");
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

// ---- WAV ----

namespace {

// Takes what a WAV reader found into the document, with its messages.
bool TakeWav(CSampleDoc& doc, WavReadError error, WavContents& wav) {
    // Only a memory failure empties the document; after any other error it keeps its previous
    // audio and markers.
    if (error == WavReadError::memory) doc.FreeAudio();
    if (error != WavReadError::none) {
        Tell(WavReadErrorText(error));
        return false;
    }
    // Releases the old samples and zeroes the markers before the new content is moved in.
    // wav.audio is moved from, so the caller's WavContents no longer holds the audio afterwards.
    doc.FreeAudio();
    doc.frames = wav.frames;
    doc.audio = std::move(wav.audio);
    doc.stereo = wav.channels == 2;
    doc.sampleRate = wav.sampleRate;
    doc.playStart = wav.markers.playStart;
    // A stored play length of 0 means the whole sample. With 1000 frames and a play start of 100
    // this first gives 1000, and ClampMarkersToAudio then cuts it to 900.
    doc.playLength = wav.markers.playLength != 0 ? wav.markers.playLength : wav.frames;
    doc.loopStart = wav.markers.loopStart;
    doc.loopLength = wav.markers.loopLength;
    doc.pitch = wav.markers.pitch;
    doc.compensate = wav.markers.compensate;
    doc.viewStart = 0;
    // The view always opens on the whole sample, although WriteWav does store the view range in
    // the markers.
    doc.viewLength = wav.frames;
    doc.loopPitch = 0.0;
    if (wav.dataShort) Tell("Warning! The DATA chunk reported its size inaccurately.");
    doc.ClampMarkersToAudio();
    doc.UpdateAllViews(nullptr, 0);
    return true;
}

} // namespace

bool CSampleDoc::ReadWav(const std::string& path) {
    WavContents wav;
    const WavReadError error = ReadWavFile(path, wav);
    return TakeWav(*this, error, wav);
}

bool CSampleDoc::ReadWavImage(std::string_view image) {
    WavContents wav;
    const WavReadError error = ParseWav(image, wav);
    return TakeWav(*this, error, wav);
}

bool CSampleDoc::WriteWav(const std::string& path) {
    WavMarkers m;
    m.playStart = playStart;
    m.playLength = playLength;
    m.pitch = pitch;
    m.loopStart = loopStart;
    m.loopLength = loopLength;
    m.viewStart = viewStart;
    m.viewLength = viewLength;
    m.compensate = compensate;
    const auto channels = static_cast<uint16_t>(Channels());
    // Counted in frames, not values, and limited by what the vector holds: 2000 stereo values give
    // at most 1000 frames, even if the frames field is larger.
    const auto count = static_cast<uint32_t>(std::min<size_t>(frames, audio.size() / channels));
    int code = 0;
    switch (WriteWavFile(path, channels, sampleRate, m, audio.data(), count, &code)) {
    case WavWriteError::none:
        SetModifiedFlag(false);
        return true;
    case WavWriteError::open:
        Tell("Error opening output file");
        return false;
    case WavWriteError::write:
        Tell("Write error ascending from main RIFF chunk");
        return false;
    case WavWriteError::other:
        // Leaves the switch for the message below, which is the only one that shows the code
        // filled in by WriteWavFile, in hexadecimal.
        break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Error ascending from main RIFF chunk: %x", unsigned(code));
    Tell(text);
    return false;
}

// ---- as a document of the editor ----

bool CSampleDoc::OpenDocument(const std::string& path) {
    // The readers leave the path name and modified flag alone, so both are set here and only on
    // success. A failed open therefore keeps the document's previous path.
    const bool ok = IsWavPath(path) ? ReadWav(path) : ReadNative(path);
    if (ok) {
        SetPathName(path);
        SetModifiedFlag(false);
    }
    return ok;
}

bool CSampleDoc::SaveDocument(const std::string& path) {
    // The writers clear the modified flag themselves, so only the path name is left to set. After
    // a failed save the document keeps its old path.
    const bool ok = IsWavPath(path) ? WriteWav(path) : WriteNative(path);
    if (ok) SetPathName(path);
    return ok;
}

bool CSampleDoc::Reopen() {
    return OpenDocument(GetPathName());
}

} // namespace hx
