#include "flows/ui/flow_list.h"

#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTableWidget>

#include "engine/engine.h"
#include "platform/text.h"

namespace vorn {

void write_flow_row(QTableWidget* list, int i) {
    const Cengine& e = theEngine;
    const flow_table& f = e.m_flows[0];
    const QSignalBlocker hold(list);
    auto* id = new QTableWidgetItem(QString::number(f.code[i]));
    id->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    id->setCheckState(f.checked[i] ? Qt::Checked : Qt::Unchecked);
    list->setItem(i, 0, id);
    list->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(e.op_name(f.code[i], 0))));
    const bool valued = f.code[i] >= 4001 && f.code[i] <= 4999;
    list->setItem(i, 2, new QTableWidgetItem(valued ? QString::fromStdString(c_format("%g", f.param[i])) : QString()));
    if (list->columnCount() > 3)
        list->setItem(i, 3, new QTableWidgetItem(valued ? QString::fromStdString(e.op_name(f.code[i], 1)) : QString()));
}

int first_selected_row(const QTableWidget* list) {
    int row = -1;
    for (const QModelIndex& i : list->selectionModel()->selectedRows())
        if (row < 0 || i.row() < row) row = i.row();
    return row;
}

}  // namespace vorn
