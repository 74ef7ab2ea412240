// The machine log page's buttons: the most used machine commands to head 1, and one page
// continue.
#pragma once

class CvornDoc;

namespace vorn {

enum class MachineLogButton { repeat, pause, cancel, absorb, conti };

// The menu command the "conti" button runs.
constexpr int kOnePageContinueId = 33501;

void run_machine_log_button(CvornDoc& doc, MachineLogButton b);

}  // namespace vorn
