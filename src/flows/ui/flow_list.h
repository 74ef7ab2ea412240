// The main flow as the flow pages list it: one list row per flow row, the code with the row's
// box, the catalogue name, and for the set-parameter codes the value (and the hint where the
// list has a note column).
#pragma once

#include <QStringList>

class QTableWidget;
class QWidget;

namespace vorn {

// A list of the main flow with these column headers: rows selected whole, one at a time, not
// edited in place, its columns fitted.
QTableWidget* make_flow_list(QWidget* parent, const QStringList& headers);
// Writes list row i from main-flow row i; the list's change signals are held back meanwhile.
void write_flow_row(QTableWidget* list, int i);
// The list's columns fill its width and never pass it: the code (with its box) and the value
// as wide as their widest cell, the name and the note share the rest.
void fit_flow_columns(QTableWidget* list);
// The lowest selected list row, -1 with none.
int first_selected_row(const QTableWidget* list);

}  // namespace vorn
