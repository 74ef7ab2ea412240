/*
 * Builds and fills the table widget in which the flow pages show the main flow, table 0 of the
 * engine. A page creates the list once, sets its row count, and then has the rows written one by
 * one. Data goes only from the engine to the list here; taking ticks back into the flow is left to
 * the pages. Columns are known by position, so a page's headers must keep the order code, name,
 * value, note.
 */
#include "flows/ui/flow_list.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTableWidget>

#include "engine/engine.h"
#include "platform/text.h"

namespace vorn {

QTableWidget* make_flow_list(QWidget* parent, const QStringList& headers) {
    auto* list = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    list->setObjectName("flow");
    list->setHorizontalHeaderLabels(headers);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    fit_flow_columns(list);
    list->verticalHeader()->hide();
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

void fit_flow_columns(QTableWidget* list) {
    QHeaderView* h = list->horizontalHeader();
    h->setStretchLastSection(false);
    // In a three-column list only column 1 stretches; with a note column, 1 and 3 share the spare
    // width. Stretching the last section is off, as it would widen the value column of the short
    // list.
    for (int c = 0; c < list->columnCount(); ++c)
        h->setSectionResizeMode(c, c == 1 || c == 3 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Puts new items in the cells; the table owns them and deletes those they replace. Row i must
// exist in both the list and the flow.
void write_flow_row(QTableWidget* list, int i) {
    const Cengine& e = theEngine;
    const flow_table& f = e.m_flows[0];
    const QSignalBlocker hold(list);
    auto* id = new QTableWidgetItem(QString::number(f.code[i]));
    id->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    id->setCheckState(f.checked[i] ? Qt::Checked : Qt::Unchecked);
    list->setItem(i, 0, id);
    // A cell too narrow for its text ends in "..."; the tooltip shows it whole.
    auto text_item = [](const std::string& text) {
        auto* item = new QTableWidgetItem(QString::fromStdString(text));
        item->setToolTip(item->text());
        return item;
    };
    list->setItem(i, 1, text_item(e.op_name(f.code[i], 0)));
    // Both ends count: code 4001 with 2.5 shows "2.5", while 4000 and 5000 leave the value cell
    // empty.
    const bool valued = f.code[i] >= 4001 && f.code[i] <= 4999;
    list->setItem(i, 2, new QTableWidgetItem(valued ? QString::fromStdString(c_format("%g", f.param[i])) : QString()));
    if (list->columnCount() > 3) list->setItem(i, 3, text_item(valued ? e.op_name(f.code[i], 1) : std::string()));
}

int first_selected_row(const QTableWidget* list) {
    // selectedRows() promises no order, so the lowest row is searched for.
    int row = -1;
    for (const QModelIndex& i : list->selectionModel()->selectedRows())
        if (row < 0 || i.row() < row) row = i.row();
    return row;
}

}  // namespace vorn
