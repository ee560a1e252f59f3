// The values the settings sheet edits: copies of the document's job values, taken over
// by the document only when the sheet is closed with OK.
#pragma once

#include "engine/job_values.h"

namespace hx {
class CTovoDoc;
}

namespace hx::ui {

struct SheetValues : JobValues {
    static SheetValues From(const CTovoDoc& doc);
};

// Takes the values over (ApplyJobValues), writes the changed paths and the constants to the
// profile and redraws the views.
void ApplySheet(CTovoDoc& doc, const SheetValues& values);

} // namespace hx::ui
