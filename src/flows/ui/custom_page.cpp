// The custom page: the job and position buttons call the document's menu commands, the rest
// runs the custom page commands of commands/custom_page.h.
#include "flows/ui/custom_page.h"
#include "ui/form_widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "commands/custom_page.h"
#include "flows/ui/flow_list.h"

namespace {

using widgets::qs;

// The menu commands the job and position buttons run, as their menu entries do.
constexpr int kPrintId = 33241, kCutId = 33245, kPrintAndCutId = 33243, kPrintCutContinueId = 33336;
constexpr int kCloseToLaserId = 33202, kToLastPosId = 33335;

}  // namespace

// The controls are created without captions; the closing RefreshList gives them their texts and
// fills the list. The signals are connected before that, so RefreshList has to hold the list's
// signals back itself.
Cedit5::Cedit5(widgets::WindowFrame* frame) : CeditPage(frame, "Cedit5", QColor(100, 170, 170)) {
    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        // The object name stays the same in every language, while the caption is replaced on each
        // refill.
        b->setObjectName(name);
        // The flow list takes the strip's spare width, the buttons only what their captions need.
        b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        return b;
    };
    m_print = button("print");
    m_cut = button("cut");
    m_print_cut = button("print+cut");
    m_print_cut_conti = button("print+cut++");
    m_close_to_laser = button("close to laser");
    m_to_last_pos = button("to last pos");
    m_to_usb = new QCheckBox(this);
    m_to_usb->setObjectName("to usb");
    m_save_usb = button("save usb");
    m_read = button("read");
    m_exe_one = button("exe one");
    m_exe_all = button("exe all");
    m_query = button("query");
    m_clear_counter = button("clear");

    m_list = vorn::make_flow_list(this, {"id", "name", "param"});
    m_list->setMinimumWidth(280);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    const QWidget* cells[2][7] = {
        {m_print, m_print_cut, m_close_to_laser, m_to_usb, m_read, m_exe_all, m_query},
        {m_cut, m_print_cut_conti, m_to_last_pos, m_save_usb, m_exe_one, nullptr, m_clear_counter},
    };
    // A null entry leaves its grid cell empty: row 1, column 5 has none, and the clear button
    // still stands under "query" in column 6.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 7; ++c)
            if (cells[r][c]) grid->addWidget(const_cast<QWidget*>(cells[r][c]), r, c);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addLayout(grid);
    row->addWidget(m_list, 1);

    // The id is captured by value because the parameter is gone by the time of a click. The
    // document is asked for at each click, not once at construction.
    auto command = [this](QPushButton* b, int id) {
        connect(b, &QPushButton::clicked, this, [this, id] {
            doc().OnCommand(id);
        });
    };
    command(m_print, kPrintId);
    command(m_cut, kCutId);
    command(m_print_cut, kPrintAndCutId);
    command(m_print_cut_conti, kPrintCutContinueId);
    command(m_close_to_laser, kCloseToLaserId);
    command(m_to_last_pos, kToLastPosId);
    // Uses clicked, which setChecked does not emit, so UpdateControls can set the box without
    // sending the command again.
    connect(m_to_usb, &QCheckBox::clicked, this, [this](bool on) {
        vorn::custom_to_usb(doc(), on ? 1 : 0);
    });
    connect(m_save_usb, &QPushButton::clicked, this, [this] {
        vorn::custom_save_usb(doc());
    });
    connect(m_read, &QPushButton::clicked, this, &Cedit5::OnRead);
    connect(m_exe_one, &QPushButton::clicked, this, &Cedit5::OnExeOne);
    connect(m_exe_all, &QPushButton::clicked, this, &Cedit5::OnExeAll);
    connect(m_query, &QPushButton::clicked, this, [] { vorn::custom_query_counters(theEngine); });
    connect(m_clear_counter, &QPushButton::clicked, this, [] { vorn::custom_clear_counter(theEngine); });
    // This signal also fires when the program changes a cell, which is why OnItemChanged looks at
    // m_suppress first.
    connect(m_list, &QTableWidget::itemChanged, this, &Cedit5::OnItemChanged);
    // The slot takes no arguments, so the clicked row and column are dropped and the selected row
    // is run.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, &Cedit5::OnExeOne);

    RefreshList();
}

void Cedit5::UpdateControls() { m_to_usb->setChecked(theEngine.m_usb_send != 0); }

// Rebuilds captions and rows from the engine. The flag and the signal blocker both keep the
// filling from being taken for a user's tick; the flag must be back at 0 at the end, or later
// ticks would be ignored.
void Cedit5::RefreshList() {
    const Cengine& e = theEngine;
    m_suppress = 1;
    const QSignalBlocker hold(m_list);
    const bool counters = e.m_special_mode == kSpecialCounters;
    // These two exist on one machine only.
    m_query->setText(QString::fromUtf8(e.lang_text("query", "查询")));
    m_clear_counter->setText(QString::fromUtf8(e.lang_text("clear", "清零")));
    // Outside the counter mode the two buttons are both hidden and disabled. The mode is looked at
    // on each refill, so a change shows up the next time the page is refilled.
    for (QPushButton* b : {m_query, m_clear_counter}) {
        b->setVisible(counters);
        b->setEnabled(counters);
    }
    // The control is a QAbstractButton so that push buttons and the check box fit in one table.
    // The key is the name used for the language 3 lookup, and it can differ from the English
    // caption, as "to usb" does from "to USB".
    struct Caption {
        QAbstractButton* control;
        const char *en, *zh, *key;
    };
    const Caption captions[] = {
        {m_print, "print", "喷墨", "print"},
        {m_cut, "cut", "切割", "cut"},
        {m_print_cut, "print+cut", "喷 + 切", "print+cut"},
        {m_print_cut_conti, "print+cut++", "喷切连版", "print+cut++"},
        {m_close_to_laser, "close to laser", "贴近激光灯", "close to laser"},
        {m_to_last_pos, "to last pos", "去上次位置", "to last pos"},
        {m_to_usb, "to USB", "发到USB", "to usb"},
        {m_save_usb, "save usb", "导出文件", "save usb"},
        {m_read, "read", "读入", "read"},
        {m_exe_one, "exe one", "执行一行", "exe one"},
        {m_exe_all, "exe all", "执行全部", "exe all"},
    };
    for (const Caption& c : captions) {
        // Languages 0 and 1 take the Chinese text, 3 looks its text up by key, and any other
        // value, such as 2, falls back to English.
        std::string text = e.m_language == 0 || e.m_language == 1 ? c.zh
                           : e.m_language == 3                    ? e.lang_button(c.key)
                                                                  : c.en;
        c.control->setText(qs(text));
    }

    const flow_table& f = e.m_flows[0];
    // Deletes the old cells but keeps the column headers. The row count has to be set before the
    // rows are written, since setItem needs an existing row.
    m_list->clearContents();
    m_list->setRowCount(f.rows);
    for (int i = 0; i < f.rows; ++i) vorn::write_flow_row(m_list, i);
    m_suppress = 0;
}

int Cedit5::selected_row() const { return vorn::first_selected_row(m_list); }

// Copies the boxes of all rows, not just the changed one, into the main flow. The loop stops at
// the shorter of list and table: with five list rows and three flow rows, only rows 0 to 2 are
// copied. No flow file is written from here.
void Cedit5::OnItemChanged() {
    if (m_suppress) return;
    flow_table& f = theEngine.m_flows[0];
    for (int i = 0; i < m_list->rowCount() && i < f.rows; ++i)
        if (QTableWidgetItem* it = m_list->item(i, 0)) f.checked[i] = it->checkState() == Qt::Checked ? 1 : 0;
}

// With no row selected, the call receives -1 as the row.
void Cedit5::OnExeOne() {
    vorn::custom_exe_one(doc(), selected_row());
}

void Cedit5::OnExeAll() {
    doc().OnExeOperateList();
    // Shows the page anew, which refills the rows from the flow as the run left it.
    OnSetActive();
}

void Cedit5::OnRead() {
    // Zero means the file was read; on any other result the page stays as it is.
    if (vorn::read_opl_file(theEngine) == 0) OnSetActive();
}
