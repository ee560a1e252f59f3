/*
 * Builds a report's text, writes it to a fixed file name in the current folder and hands the full
 * path to a replaceable viewer. Both commands go through WriteAndShow, and the viewer is one
 * setting for the whole process.
 */
#include "hxed/layer_reports.h"

#include "objects/reports.h"
#include "sampleops/pitch_text.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace hx::ed {
namespace {

void OpenWithDesktop(const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

ReportViewer& Viewer() {
    static ReportViewer viewer = &OpenWithDesktop;
    return viewer;
}

} // namespace

ReportViewer SetReportViewer(ReportViewer viewer) {
    ReportViewer old = std::move(Viewer());
    // An empty function puts the desktop viewer back, so ShowReportFile has something to call.
    Viewer() = viewer ? std::move(viewer) : ReportViewer(&OpenWithDesktop);
    return old;
}

void ShowReportFile(const std::string& path) {
    Viewer()(path);
}

namespace {

bool WriteAndShow(const char* fileName, const std::string& text) {
    const std::string path = QDir::current().absoluteFilePath(fileName).toStdString();
    // A failed write shows nothing, so an old report is not mistaken for a new one.
    if (!WriteReportFile(path, fileName, text)) return false;
    ShowReportFile(path);
    return true;
}

} // namespace

bool WritePatchReport(const CPatchDoc& doc) {
    return WriteAndShow(kPatchReportFile, PatchReportText(doc));
}

bool WriteSamplesReport(const CLayerDoc& doc, const CLayer* layer) {
    std::vector<ReportSample> samples = layer ? LayerReportSamples(*layer) : AllReportSamples(doc);
    return WriteAndShow(kSamplesReportFile, SamplesReportText(std::move(samples), doc, &PitchText));
}

} // namespace hx::ed
