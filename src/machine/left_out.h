// What a job that went out left of its drawing, and why: polylines outside the work area or on
// a page that was not sent (the transfers' record), polylines the read put on pen 0 by rule (a
// colour past the pen table, a layer without colour), what the read did not take at all, and
// a DXF unit it did not apply.
// The unattended run ends "sent in part" on it; the window shows the same line after a send.
#pragma once

#include <string>

class Cengine;
struct JobRecord;

// "sent in part, left out: ..." in the operator's language, "" for a job that went out whole.
// The work-area and page reasons are judged only where the transfers kept their record.
std::string left_out_report(Cengine& e, const JobRecord& record);
