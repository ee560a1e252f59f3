/*
 * Copies the document's job values for the sheet and takes them back after OK, storing changed
 * paths in the profile as well.
 */
#include "hx/sheet_values.h"

#include "engine/job_settings.h"
#include "engine/tovo_doc.h"
#include "platform/profile.h"

namespace hx::ui {
namespace {

void WriteDefault(JobKey id, const std::string& value) {
    Profile profile(kProfileName);
    profile.WriteString(GetJobSetting(id).section, GetJobSetting(id).key, value);
}

} // namespace

SheetValues SheetValues::From(const CTovoDoc& doc) {
    SheetValues v;
    // Assigns just the JobValues part, which is the whole content, since SheetValues adds no
    // fields.
    static_cast<JobValues&>(v) = JobValuesOf(doc);
    return v;
}

void ApplySheet(CTovoDoc& doc, const SheetValues& v) {
    // The paths that change are stored as the new defaults.
    if (TrimBlanks(v.outputPath) != doc.OutputPath())
        WriteDefault(JobKey::OutPath, TrimBlanks(v.outputPath));
    // Unlike the output path, the other three are compared and stored exactly as entered, without
    // trimming blanks.
    if (v.layerPath != doc.LayerPath()) WriteDefault(JobKey::LayerPath, v.layerPath);
    if (v.patchPath != doc.PatchPath()) WriteDefault(JobKey::PatchPath, v.patchPath);
    if (v.percussionPath != doc.PercussionPath())
        WriteDefault(JobKey::PercussionPath, v.percussionPath);
    // Must follow the comparisons above: once the document has the new values, no path would
    // differ and none would be stored.
    ApplyJobValues(doc, v);
    doc.WriteConstants();
}

} // namespace hx::ui
