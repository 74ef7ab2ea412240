// The sort dialog of the outer sorts and the SP order dialog its ">>" opens. Like the
// parameter prompts, the caller fills the members, runs DoModal and reads them back.
#pragma once

#include "commands/params.h"
#include "platform/operator.h"

// The lists the sort dialog shares with the options dialog, in Chinese or in English.
struct SortLists {
    std::vector<std::string> near_points, priorities, dir_points, inner_kinds, send_orders, considers;
};
SortLists sort_lists(bool zh);

class CsortDlg : public vorn::SortDialog {
public:
    // Lists and captions in the current language first; ">>" runs CsporderDlg.
    int DoModal();
};

// Edits the first m_pen_order_count entries of the engine's m_sp_order on a copy: OK copies
// them back (the settings file is left to the caller), Cancel leaves the table alone.
class CsporderDlg : public vorn::SpOrderDialog {
public:
    int DoModal();
};
