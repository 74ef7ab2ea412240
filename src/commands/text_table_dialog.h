// The text-table dialog of "import text": the caller presets the height, runs DoModal, and
// every press of "add" makes the typed table's rectangles at once.
#pragma once

#include "commands/params.h"
#include "platform/operator.h"

class CtxtfileDlg : public vorn::TextTableDialog {
public:
    CtxtfileDlg();
    // The layout entry in the current language first; IDOK or IDCANCEL.
    int DoModal();
};
