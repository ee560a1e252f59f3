// Draws the sample window and its dialogs and saves them as PNG pictures: a stereo sample
// with markers, loop and selection, loop display, the Set Pitch dialog and each dialog of
// the sample commands; with a sample file, also that file opened as a user opens it.
// Usage: hxed_sample_screenshots OUTPUT_FOLDER [SAMPLE.wav|SAMPLE.sam]
#include "hxed/crossfade_dialog.h"
#include "hxed/gain_dialog.h"
#include "hxed/krz_list_dialog.h"
#include "hxed/mono_dialog.h"
#include "hxed/rate_dialog.h"
#include "hxed/remix_dialog.h"
#include "hxed/resample_dialog.h"
#include "hxed/sample_frame.h"
#include "hxed/set_pitch_dialog.h"
#include "hxed/synthesize_dialog.h"
#include "hxed/wave_view.h"
#include "hxed/wave_view_style.h"
#include "hxed/window_factory.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "uikit/qt_prompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The four marker cursors side by side over a piece of waveform background.
bool SaveCursors(const QString& folder) {
    using hx::ed::MarkerKind;
    // One cell of 48 by 48 pixels for each cursor. With x starting at 8 the cursors are drawn at
    // 8, 56, 104 and 152, over the line at half height.
    QImage strip(4 * 48, 48, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    p.setPen(Qt::black);
    p.drawLine(0, 24, strip.width(), 24);
    int x = 8;
    for (MarkerKind k :
         {MarkerKind::Start, MarkerKind::Stop, MarkerKind::LoopStart, MarkerKind::LoopEnd}) {
        p.drawPixmap(x, 8, hx::ed::MarkerCursor(k).pixmap());
        x += 48;
    }
    // The painter has to be finished before the image is read. The picture is saved at twice its
    // size, 384 by 96.
    p.end();
    const QString path = folder + "/sample_marker_cursors.png";
    const bool ok = strip.scaled(strip.size() * 2).save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Pending events are handled between showing and grabbing, so the widget is laid out first. A
// failure is printed and returned but does not stop the run.
bool Save(QWidget& w, const QString& folder, const QString& name) {
    w.show();
    QApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + name;
    const bool ok = w.grab().save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Two seconds of a decaying plucked tone, the right channel a little darker and later.
void MakeStereoTone(hx::CSampleDoc& doc) {
    constexpr uint32_t kRate = 44100, kFrames = 88200;
    // Left and right samples alternate: frame i has its left sample at 2 * i and its right one at
    // 2 * i + 1, which makes 176400 values for 88200 frames.
    std::vector<int16_t> audio(size_t(kFrames) * 2);
    for (uint32_t i = 0; i < kFrames; ++i) {
        const double t = double(i) / kRate;
        // The second factor climbs from 0 to 1 in the first 5 ms (200 * 0.005 = 1), which avoids a
        // click at the start. The first factor decays to about 0.04 after two seconds.
        const double env = std::exp(-t * 1.6) * std::min(1.0, t * 200.0);
        const double w = 2.0 * M_PI * 220.0 * t;
        const double l = std::sin(w) + 0.4 * std::sin(2 * w + 0.3) + 0.2 * std::sin(3 * w);
        const double r = std::sin(w - 0.5) + 0.25 * std::sin(2 * w);
        // The scale keeps the sum within 16 bits: the left channel can reach at most 14000 * 1.6 =
        // 22400 and the right one 15000 * 1.25 = 18750, both below 32767.
        audio[2 * i] = int16_t(14000.0 * env * l);
        audio[2 * i + 1] = int16_t(15000.0 * env * r);
    }
    doc.stereo = true;
    doc.SetAudio(std::move(audio), kFrames, kRate);
    doc.pitch = 220.0;
    doc.SetPlayRange(2205, 80000);
    // One period is 44100 / 220 = 200.45 frames, so 100 periods come to 20045 whole frames and the
    // loop joins at nearly the same phase.
    doc.SetLoop(30000, 20045); // about 100 periods of 220 Hz
    // Comes last, after the calls that change the document, so the tone starts out as unmodified.
    doc.SetModifiedFlag(false);
}

// Appends the value with its highest byte first: 500 becomes 00 00 01 F4.
void Put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(char((v >> shift) & 0xff));
}

// A small Kurzweil file with three sample objects.
QString WriteKrz(const QString& folder) {
    struct Entry {
        const char* name;
        int key;
        uint32_t period;
    } entries[] = {{"Grand Piano C4", 60, 22676}, {"Flute A4", 69, 20833}, {"Bass B0", 23, 31250}};
    std::string blocks;
    for (const Entry& e : entries) {
        std::string name(e.name);
        // The closing zero byte is part of the name, so it counts in name.size() and in the
        // lengths written below.
        name.push_back('\0');
        std::string block;
        // The block has 10 bytes before the name (4 length, 1 type, 3 zero, 2 name size) and an
        // 88-byte header after it, hence 98 plus the name. "Bass B0" with its zero byte takes 8,
        // so its block is 106 bytes long.
        const uint32_t length = uint32_t(98 + name.size());
        // The length is stored negated in two's complement: 106 is written as FF FF FF 96. A
        // change to the block's layout must also change the 98 above.
        Put32(block, uint32_t(-int32_t(length)));
        block.push_back(char(0x98));
        block.append(3, '\0');
        block.push_back(char(name.size() >> 8));
        block.push_back(char(name.size() & 0xff));
        block += name;
        std::string header(88, '\0');
        header[10] = char(e.key);
        std::string addr;
        Put32(addr, 0);
        Put32(addr, 0);
        Put32(addr, 500);
        // Each replace puts 4 bytes over 4 bytes, so the header keeps its 88 bytes and the later
        // offsets stay right. The values 0, 0 and 500 go to offsets 20, 28 and 32.
        header.replace(20, 4, addr.substr(0, 4));
        header.replace(28, 4, addr.substr(4, 4));
        header.replace(32, 4, addr.substr(8, 4));
        std::string period;
        Put32(period, e.period);
        header.replace(40, 4, period);
        blocks += block + header;
    }
    std::string file = "PRAM";
    // The file header is 32 bytes: 4 for the mark, 4 for this number and 24 zeros. The number is
    // thus the offset at which the blocks end and the 4000 zero bytes begin.
    Put32(file, uint32_t(32 + blocks.size()));
    file.append(24, '\0');
    file += blocks;
    file.append(4000, '\0');
    const QString path = folder + "/bank.krz";
    QFile out(path);
    // The path is returned even if the file could not be opened for writing; the caller is not
    // told.
    if (out.open(QIODevice::WriteOnly)) out.write(file.data(), qint64(file.size()));
    return path;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    // Set before the application and its windows exist, so that settings are looked up in the
    // temporary folder, which is deleted when main ends.
    setenv("HARMOLITH_CONFIG_DIR", qPrintable(config.path()), 1);
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString folder = args.size() > 1 ? args[1] : QStringLiteral("screenshots");
    QDir().mkpath(folder);
    hx::RecordingPrompts prompts;
    hx::ScopedPrompts installed(prompts);
    using hx::ed::CSampleFrame;

    // Declared before the frame, which is built on it, so that the document is destroyed after the
    // frame.
    hx::CSampleDoc doc;
    MakeStereoTone(doc);
    CSampleFrame frame(doc);
    frame.setWindowTitle("tone.wav");
    frame.show();
    frame.resize(900, 420);
    frame.MainView().SetSelection(12000, 9000);
    bool ok = Save(frame, folder, "sample_window.png");

    frame.Action(CSampleFrame::PitchGrid)->trigger();
    // The selection is emptied before zooming. Five zoom steps follow in all, and the seven unzoom
    // steps after the picture more than undo them.
    frame.MainView().SetSelection(0, 0);
    frame.Action(CSampleFrame::HorizontalZoom)->trigger();
    for (int i = 0; i < 4; ++i)
        frame.Action(CSampleFrame::HorizontalZoom)->trigger();
    ok &= Save(frame, folder, "sample_window_zoomed_grid.png");
    frame.Action(CSampleFrame::PitchGrid)->trigger();
    frame.Action(CSampleFrame::HorizontalUnzoom)->trigger();
    for (int i = 0; i < 6; ++i)
        frame.Action(CSampleFrame::HorizontalUnzoom)->trigger();

    frame.Action(CSampleFrame::LoopDisplayCmd)->trigger();
    ok &= Save(frame, folder, "sample_loop_display.png");
    // The command is a toggle: this second trigger leaves the loop display, so the later pictures
    // show the normal window.
    frame.Action(CSampleFrame::LoopDisplayCmd)->trigger();

    frame.Action(CSampleFrame::PitchDialog)->trigger();
    ok &= Save(frame.PitchDialogWindow(), folder, "sample_set_pitch.png");
    frame.PitchDialogWindow().hide();

    // A refused marker, as the user sees it: the document's message in a message box.
    {
        hx::ui::QtPrompts boxes("Harmolith Object Editor");
        hx::ScopedPrompts shown(boxes);
        // The click below opens the box and blocks inside it, so the picture has to be taken by a
        // timer that fires in the box's own event loop. The 300 ms leave time for the click to be
        // handled. If no box is up, nothing is saved and ok is left alone.
        QTimer::singleShot(300, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                ok &= Save(*box, folder, "sample_refused_marker.png");
                box->close();
            }
        });
        auto& view = frame.MainView();
        frame.Action(CSampleFrame::SetStart)->trigger();
        // Frame 40000 is turned into a widget position by taking off the first visible frame and
        // dividing by the frames per pixel. It lies inside the loop, which runs from 30000 to
        // 50045.
        const QPoint inside(view.DeviceX((40000 - int(doc.viewStart)) / view.Zoom()), 100);
        QTest::mouseClick(&view, Qt::LeftButton, {}, inside);
    }

    ok &= SaveCursors(folder);
    hx::ed::GainDialog gain(true);
    ok &= Save(gain, folder, "sample_adjust_gain.png");
    hx::ed::RemixDialog remix;
    ok &= Save(remix, folder, "sample_remix_stereo.png");
    hx::ed::MonoDialog mono;
    ok &= Save(mono, folder, "sample_reduce_to_mono.png");
    hx::ed::RateDialog rate(doc.sampleRate);
    ok &= Save(rate, folder, "sample_change_rate.png");
    hx::ed::ResampleDialog resample(hx::DefaultResampleSettings(doc));
    ok &= Save(resample, folder, "sample_resample.png");
    hx::ed::SynthesizeDialog synth;
    ok &= Save(synth, folder, "sample_synthesize.png");
    hx::ed::CrossfadeDialog crossfade;
    ok &= Save(crossfade, folder, "sample_crossfade_loop.png");
    // The sample file is written to the temporary settings folder, so it does not end up among the
    // pictures.
    hx::ed::KrzListDialog krz(WriteKrz(config.path()).toStdString());
    ok &= Save(krz, folder, "sample_krz_list.png");

    if (args.size() > 2) {
        std::unique_ptr<hx::ed::DocumentWindow> window =
            hx::ed::CreateSampleWindow(args[2].toStdString(), {});
        // The box prompts were removed at the end of their block, so messages from opening the
        // file are recorded again. They are printed before the null check, so the reason for a
        // failed opening is seen before the program ends with 1.
        for (const std::string& text : prompts.Texts())
            std::fprintf(stderr, "message: %s\n", text.c_str());
        if (!window) return 1;
        window->Widget()->resize(900, 420);
        ok &= Save(*window->Widget(), folder, "sample_file.png");
    }
    return ok ? 0 : 1;
}
