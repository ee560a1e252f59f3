// The editor's report commands: the patch report, and the samples report of all samples or
// of the layer being edited, written into the current folder and shown in the desktop's
// text viewer; and the viewer itself, replaceable for tests.
#pragma once

#include <functional>
#include <string>

namespace hx {
class CLayer;
class CLayerDoc;
class CPatchDoc;
} // namespace hx

namespace hx::ed {

// Shows a report file; the default opens it with the desktop's application for text files
// (no shell is involved, and a failure to start it is not reported).
using ReportViewer = std::function<void(const std::string& path)>;
ReportViewer SetReportViewer(ReportViewer viewer); // returns the previous one
void ShowReportFile(const std::string& path);

// Writes "PATCHES.TXT" in the current folder and shows it; false after "Error opening
// output file PATCHES.TXT". (For the patch window's "&Patches" report.)
bool WritePatchReport(const CPatchDoc& doc);

// Writes "SAMPLES.TXT" in the current folder (layer null: all samples) and shows it; false
// after "Error opening output file SAMPLES.TXT".
bool WriteSamplesReport(const CLayerDoc& doc, const CLayer* layer);

} // namespace hx::ed
