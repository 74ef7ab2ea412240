// The text-table dialog's list entry and its "add": height and angle of the notes stored and
// saved, the table made, the view repainted.
#include "commands/text_table_dialog.h"

#include <cmath>

#include "engine/engine.h"

CtxtfileDlg::CtxtfileDlg() {
    add = [](vorn::TextTableDialog& d) {
        Cengine& e = theEngine;
        e.m_text_angle = 0.0;
        e.m_text_height = std::fabs(d.height);
        e.save_params(0);
        e.import_text_table(d.text, d.layout);
        if (vorn::Operator* op = vorn::the_operator()) {
            op->redraw();
            op->focus_view();
        }
    };
}

int CtxtfileDlg::DoModal() {
    english = theEngine.m_language >= 2;
    if (!english)
        layouts = {"X尺寸  X补偿  Y尺寸  Y补偿  数量  备注 |(单位 米)"};
    else
        layouts = {"X-size  X-add  Y-size  Y-add  count  notes |(unit m)"};
    vorn::Operator* op = vorn::the_operator();
    return op && op->ask_text_table(*this) ? IDOK : IDCANCEL;
}
