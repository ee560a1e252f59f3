// Draws the patch property sheet's pages with a curve shown, the "Add New Routing" dialog
// and two of their message boxes, and saves them as PNG pictures: envelope_page.png,
// key_routings_page.png, key_routings_duration.png, continuous_routings_page.png,
// crossfade_page.png, add_routing_dialog.png, duplicate_routing_message.png,
// stage_message.png. Usage: hxed_page_screenshots OUTPUT_FOLDER
#include "hxed/add_routing_dialog.h"
#include "hxed/envelope_page.h"
#include "hxed/routing_pages.h"
#include "hxed/xfade_page.h"
#include "objects/envelope.h"
#include "objects/xfade.h"
#include "platform/prompts.h"
#include "uikit/curve_control.h"
#include "uikit/qt_prompts.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Shows the widget and handles the pending events first, so the grab holds the finished layout.
// The result is returned as well as printed, which lets main go on with the other pictures and
// still report the failure in its exit code.
bool Save(QWidget& w, const QString& folder, const QString& name) {
    w.show();
    QApplication::processEvents();
    QString path = folder + QLatin1Char('/') + name;
    bool ok = w.grab().save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Works for both routing lists used here, since it needs only Add() and the setters of the item
// that Add() returns. The curve is given as (x, y) pairs, and each pair is packed into one 32-bit
// value as the curve control does it.
template <class List>
void AddRouting(List& list, int source, int destination, int controller, int segment,
                std::initializer_list<std::pair<int, int>> curve) {
    auto* item = list.Add();
    item->SetSource(source);
    item->SetDestination(destination);
    item->SetController(controller);
    item->SetSegment(segment);
    std::vector<uint32_t> points;
    for (auto [x, y] : curve)
        points.push_back(hx::ui::CCurveControl::Pack(x, y));
    item->SetCurve(points);
}

const QSize kPageSize(470, 200);

// Saves the message box that the next prompt opens, then closes it.
void SaveNextMessage(const QString& folder, const QString& name, bool& ok) {
    // The next prompt blocks its caller in an event loop of its own, and this zero timer fires
    // inside that loop. Call this function just before the step that opens the box, with no event
    // processing in between, or the timer finds no modal window and sets ok to false.
    QTimer::singleShot(0, [folder, name, &ok] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            std::fprintf(stderr, "FAILED no message box for %s\n", qPrintable(name));
            ok = false;
            return;
        }
        // The &= form always calls Save, whatever ok already holds.
        ok &= Save(*box, folder, name);
        box->close();
    });
}

// The order of the calls matters as well as the codes, because main selects by row: row 2 of the
// sources is Controller and row 2 of the destinations is Amp Env Level, both with code 3.
void AddKeyChoices(hx::ed::CAddRoutingDialog& dialog) {
    // Only the first entry names std::pair; it fixes the element type for the bare braces after
    // it.
    for (auto [name, code] : {std::pair{"Velocity", 2}, {"Key Number", 1}, {"Controller", 3}})
        dialog.AddSource(QString::fromLatin1(name), code);
    for (auto [name, code] : {std::pair{"Volume", 1},
                              {"Pitch", 2},
                              {"Amp Env Level", 3},
                              {"Amp Env Dur", 4},
                              {"Amp Env Hold Level", 5},
                              {"Amp Env Release Dur", 6}})
        dialog.AddDestination(QString::fromLatin1(name), code);
}

// A left button press on a point, as the user starts to drag it (the focus shows it filled).
void PressOn(hx::ui::CCurveControl& curve, int x, int y) {
    // The window must already be shown. It is activated and the events are handled before the
    // focus is set, so that the curve has the focus when the press arrives. No release follows, so
    // the picture shows the point while it is held.
    curve.window()->activateWindow();
    QApplication::processEvents();
    curve.setFocus(Qt::MouseFocusReason);
    QPointF at = curve.ToDevice(x, y);
    QMouseEvent press(QEvent::MouseButtonPress, at, curve.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&curve, &press);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir config; // the pictures never touch the user's own settings
    setenv("HARMOLITH_CONFIG_DIR", qPrintable(config.path()), 1);
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    QString folder = args.size() > 1 ? args[1] : QStringLiteral("screenshots");
    QDir().mkpath(folder);
    // From here messages are recorded and not shown, so no box can stop the run while the pages
    // are drawn. The last two pictures need real boxes and install other prompts further down.
    hx::RecordingPrompts prompts;
    hx::ScopedPrompts installed(prompts);
    bool ok = true;

    // A plucked envelope: a quick attack, a fall, a long hold, half a second of release.
    hx::CEnvelope envelope;
    // The arguments are the point's number, its time and its level: the sound rises from -60 to 0
    // in 40 ms, falls to -12 at 250 ms and reaches -20 at 700 ms.
    envelope.SetPoint(0, 0, -60);
    envelope.SetPoint(1, 40, 0);
    envelope.SetPoint(2, 250, -12);
    envelope.SetPoint(3, 700, -20);
    envelope.SetLinear(0, true);
    envelope.SetReleaseMs(500);
    hx::ed::CEnvelopePage envelopePage;
    envelopePage.resize(kPageSize);
    envelopePage.Load(envelope, -3);
    envelopePage.show();
    PressOn(envelopePage.Curve(), 250, -12); // point 2 selected: its coordinates show
    ok &= Save(envelopePage, folder, "envelope_page.png");

    hx::CNoteOnRouting keys;
    // By the codes in AddKeyChoices this is Velocity (2) to Volume (1), from -30 at velocity 1 up
    // to 0 at 127. The third routing goes to Amp Env Dur (4), and the fourth takes controller 64
    // to Amp Env Release Dur (6).
    AddRouting(keys, 2, 1, 0, 0, {{1, -30}, {64, -8}, {127, 0}});
    AddRouting(keys, 1, 1, 0, 0, {{0, 4}, {60, 0}, {127, -9}});
    AddRouting(keys, 2, 4, 0, 1, {{1, 160}, {127, 60}});
    AddRouting(keys, 3, 6, 64, 0, {{0, 100}, {64, 100}, {127, 40}});
    hx::ed::CNRoutingPage keyPage;
    keyPage.resize(kPageSize);
    keyPage.Load(keys);
    keyPage.List()->setCurrentRow(1);
    keyPage.show();
    // Row 1 is the second routing, whose middle point is exactly (60, 0), so the press lands on
    // that point.
    PressOn(keyPage.Curve(), 60, 0);
    ok &= Save(keyPage, folder, "key_routings_page.png");
    // Row 2 is the duration routing, whose curve runs from 160 down to 60 and so shows a different
    // range of values.
    keyPage.List()->setCurrentRow(2);
    ok &= Save(keyPage, folder, "key_routings_duration.png");

    hx::CControllerRouting continuous;
    // Controller 11 to Volume; the same routing is offered again at the end to bring up the
    // duplicate message.
    AddRouting(continuous, 3, 1, 11, 0, {{1, -60}, {40, -18}, {127, 0}});
    AddRouting(continuous, 5, 2, 0, 0, {{1, 0}, {127, 50}});
    hx::ed::CRoutingPage continuousPage;
    continuousPage.resize(kPageSize);
    continuousPage.Load(continuous);
    ok &= Save(continuousPage, folder, "continuous_routings_page.png");

    hx::CXfade xfade;
    xfade.Set(64, 16, hx::CXfade::kExponential);
    hx::ed::CXfadePage xfadePage;
    xfadePage.resize(kPageSize);
    xfadePage.Load(xfade);
    ok &= Save(xfadePage, folder, "crossfade_page.png");

    hx::ed::CAddRoutingDialog dialog;
    AddKeyChoices(dialog);
    dialog.Sources()->setCurrentRow(2);
    dialog.Destinations()->setCurrentRow(2);
    ok &= Save(dialog, folder, "add_routing_dialog.png");

    // The message boxes as the editor shows them.
    hx::ui::QtPrompts boxes("Harmolith Object Editor");
    // Takes over from the recording prompts for the rest of main. Being declared later, it is also
    // undone first.
    hx::ScopedPrompts shown(boxes);
    dialog.StageEdit()->setText(QStringLiteral("128"));
    // Set before accept(), which opens the box about the stage number 128 and returns only after
    // the box is closed.
    SaveNextMessage(folder, "stage_message.png", ok);
    dialog.accept();
    // The runner takes the place of showing the dialog to a user: it fills in the choices, accepts
    // and reports the result, so Add() runs on unattended up to its message.
    continuousPage.SetDialogRunner([](hx::ed::CAddRoutingDialog& d) {
        d.Sources()->setCurrentRow(0); // Controller 11 to Volume, already in the list
        d.Destinations()->setCurrentRow(0);
        d.ControllerEdit()->setText(QStringLiteral("11"));
        d.accept();
        return d.result() == QDialog::Accepted;
    });
    SaveNextMessage(folder, "duplicate_routing_message.png", ok);
    continuousPage.Add();
    return ok ? 0 : 1;
}
