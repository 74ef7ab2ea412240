// The flow list page over the main flow (table 0): every kept change of the rows is saved to
// both flow files at once, except the row boxes while "edit" is unticked.
#include "flows/ui/flow_page.h"
#include "ui/form_widgets.h"

#include <QCheckBox>
#include <algorithm>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "commands/custom_page.h"
#include "flows/ui/add_op_form.h"
#include "flows/ui/flow_list.h"
#include "machine/feedback.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "ui/window_frame.h"

namespace {

using widgets::qs;

// Codes 6001 to 7999, both ends included, go to the document's executor whatever the "dialog" box
// says; 6000 and 8000 do not.
bool document_only(int code) { return code >= 6001 && code <= 7999; }

void please_click(const char* en, const char* zh) { theEngine.message(en, zh); }

}  // namespace

// Captions and rows come from the RefreshList at the end. m_edit starts at 0, so show_editing then
// hides the editing controls until "edit" is ticked.
Coperate2::Coperate2(widgets::WindowFrame* frame) : FlowPage(frame, "Coperate2", QColor(100, 100, 170)) {
    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        return b;
    };
    auto box = [this](const char* name) {
        auto* b = new QCheckBox(this);
        b->setObjectName(name);
        return b;
    };
    m_list = vorn::make_flow_list(this, {"id", "name", "param", "note"});
    m_list->setMinimumHeight(120);

    m_exe_one = button("exe one");
    m_exe_all = button("exe all checked");
    m_read = button("read");
    m_save = button("save");
    m_add = button("add");
    m_dialog_box = box("dialog");
    m_del = button("del");
    m_up = button("up");
    m_down = button("down");
    m_edit_box = box("edit");
    m_top = button("top");
    m_bot = button("bot");
    m_auto_box = box("auto");

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    QWidget* const cells[5][3] = {
        {m_exe_one, m_exe_all, m_read},
        {m_dialog_box, m_edit_box, m_auto_box},
        {m_add, m_del, m_save},
        {m_up, m_down, nullptr},
        {m_top, m_bot, nullptr},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            if (cells[r][c]) grid->addWidget(cells[r][c], r, c);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->addWidget(m_list, 1);
    column->addLayout(grid);

    connect(m_exe_one, &QPushButton::clicked, this, &Coperate2::OnExeOne);
    connect(m_exe_all, &QPushButton::clicked, this, &Coperate2::OnExeAllChecked);
    connect(m_read, &QPushButton::clicked, this, &Coperate2::OnRead);
    connect(m_save, &QPushButton::clicked, this, &Coperate2::OnSave);
    connect(m_add, &QPushButton::clicked, this, &Coperate2::OnAdd);
    // The three boxes use clicked, which setChecked does not emit. The page can therefore set them
    // from its members without running OnDialog, OnEdit or OnAuto.
    connect(m_dialog_box, &QCheckBox::clicked, this, &Coperate2::OnDialog);
    connect(m_del, &QPushButton::clicked, this, &Coperate2::OnDel);
    connect(m_up, &QPushButton::clicked, this, &Coperate2::OnUp);
    connect(m_down, &QPushButton::clicked, this, &Coperate2::OnDown);
    connect(m_edit_box, &QCheckBox::clicked, this, &Coperate2::OnEdit);
    connect(m_top, &QPushButton::clicked, this, &Coperate2::OnTop);
    connect(m_bot, &QPushButton::clicked, this, &Coperate2::OnBot);
    connect(m_auto_box, &QCheckBox::clicked, this, &Coperate2::OnAuto);
    connect(m_list, &QTableWidget::itemChanged, this, &Coperate2::OnItemChanged);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, &Coperate2::OnListDblClk);

    RefreshList();
    show_editing();
}

// Rebuilds the whole list and drops the selection. m_suppress and the blocker keep the filling
// from reaching OnItemChanged, where it would count as a user's change.
void Coperate2::RefreshList() {
    const Cengine& e = theEngine;
    m_suppress = 1;
    {
        const QSignalBlocker hold(m_list);
        struct Caption {
            QAbstractButton* control;
            const char *en, *zh;
        };
        const Caption captions[] = {
            {m_exe_one, "exe one", "执行当前行"}, {m_exe_all, "exe all checked", "依次执行勾选行"},
            {m_read, "read", "读入"},             {m_save, "save", "另存"},
            {m_add, "add", "添加"},               {m_dialog_box, "dialog", "对话框"},
            {m_del, "del", "删除"},               {m_up, "up", "上移"},
            {m_down, "down", "下移"},             {m_edit_box, "edit", "可以修改"},
            {m_top, "top", "顶部"},               {m_bot, "bot", "底下"},
            {m_auto_box, "auto", "自动添加"},
        };
        for (const Caption& c : captions) c.control->setText(qs(e.lang_text(c.en, c.zh)));
        // A row count outside the table is held to its limits, so a negative one gives an empty
        // list.
        const int rows = std::clamp(e.m_flows[0].rows, 0, kFlowRows);
        m_list->clearSelection();
        m_list->clearContents();
        m_list->setRowCount(rows);
        for (int i = 0; i < rows; ++i) write_row(i);
    }
    m_suppress = 0;
    // After a refill a row number may mean another row, so the remembered one is dropped and
    // ReplaceRow refuses until a row is chosen again.
    m_current_row = -1;
}

void Coperate2::write_row(int i) { vorn::write_flow_row(m_list, i); }

void Coperate2::ScrollToLast() {
    // An empty list has no last item to scroll to.
    if (m_list->rowCount() > 0) m_list->scrollToItem(m_list->item(m_list->rowCount() - 1, 0));
}

int Coperate2::selected_row() const { return vorn::first_selected_row(m_list); }

// The members hold the state the handlers work with; each box handler calls this first, so that
// members and boxes agree.
void Coperate2::boxes_to_members() {
    m_dialog = m_dialog_box->isChecked() ? 1 : 0;
    m_edit = m_edit_box->isChecked() ? 1 : 0;
    m_auto = m_auto_box->isChecked() ? 1 : 0;
}

void Coperate2::members_to_boxes() {
    m_dialog_box->setChecked(m_dialog != 0);
    m_edit_box->setChecked(m_edit != 0);
    m_auto_box->setChecked(m_auto != 0);
}

void Coperate2::focus_list() { m_list->setFocus(); }

// Ends command recording before a run, an add or a change of "edit". When nothing is being
// recorded it returns at once and leaves the boxes alone. Otherwise all three boxes are rewritten
// from the members, so the members must be up to date by then.
void Coperate2::disarm() {
    if (!theEngine.m_flow_recording) return;
    theEngine.m_flow_recording = 0;
    m_auto = 0;
    members_to_boxes();
}

// Only the page's side is reset; the engine's recording flag is not touched here, unlike in
// disarm.
void Coperate2::StopRecording() {
    m_auto = 0;
    m_auto_box->setChecked(false);
}

// Runs the selected row through the document or directly through the engine. Recording is ended
// first, even when no row turns out to be selected. The engine path has to close the edit and
// refresh the views itself; the document path returns right after its call.
void Coperate2::run_row(bool document) {
    disarm();
    const int i = selected_row();
    if (i < 0) {
        please_click("please click one row", "没有高亮显示的行");
        return;
    }
    Cengine& e = theEngine;
    CvornDoc& doc = this->doc();
    if (document) {
        doc.RunOperationList(i, 1);
        return;
    }
    e.run_flow(i, 1, 0);
    e.end_edit(1);
    doc.UpdateAllViews();
}

void Coperate2::OnExeOne() {
    const int i = selected_row();
    // The test for i >= 0 keeps code[-1] from being read; run_row then reports the missing row.
    // With "dialog" unticked, code 4001 runs in the engine and 6001 in the document.
    run_row(m_dialog || (i >= 0 && document_only(theEngine.m_flows[0].code[i])));
}

void Coperate2::OnListDblClk() {
    // The double click takes the other executor from "exe one"'s, the drawing commands and
    // mouse modes always the document's.
    const int i = selected_row();
    // With "dialog" ticked, code 4001 now runs in the engine, but 6001 still in the document.
    run_row(!m_dialog || (i >= 0 && document_only(theEngine.m_flows[0].code[i])));
}

// The call arguments 0, 0 stand where run_row passes the row and 1. Only the engine path is timed
// and shows its duration in the status.
void Coperate2::OnExeAllChecked() {
    disarm();
    Cengine& e = theEngine;
    CvornDoc& doc = this->doc();
    if (m_dialog) {
        doc.RunOperationList(0, 0);
        return;
    }
    const uint32_t t0 = vorn::ticks_ms();
    e.run_flow(0, 0, 0);
    e.end_edit(1);
    // Taken before the views are updated, so the time covers the run and end_edit but not the
    // redraw.
    const int ms = static_cast<int>(vorn::ticks_ms() - t0);
    show_status(vorn::own_format(vorn::Own::flow_took, ms), 0);
    doc.UpdateAllViews();
}

void Coperate2::OnRead() {
    // Zero means the file was read, and the page is then shown anew with its rows; otherwise the
    // list stays as it was.
    if (vorn::read_opl_file(theEngine) == 0) OnSetActive();
}

void Coperate2::OnSave() {
    vorn::FileDialog d;
    d.open = false;
    d.filter = "opl File (*.opl)";
    d.default_suffix = "opl";
    vorn::Operator* o = vorn::the_operator();
    // Nothing is written when there is no operator, the choice is cancelled or no name comes back.
    // If several names were returned, only the first is used.
    if (o && o->choose_file(d) && !d.chosen.empty()) theEngine.write_flow_file(d.chosen.front(), 100);
}

// Remembers the selected row before the dialog opens, because the form's "replace" works on that
// row through the page while the dialog is still open. A full table is refused before the dialog
// appears.
void Coperate2::OnAdd() {
    disarm();
    m_current_row = selected_row();
    Cengine& e = theEngine;
    if (e.m_flows[0].rows >= kFlowRows) {
        e.message("out of range 150 rows", "最多只能添加150行");
        return;
    }
    // Declared before the form, which holds a reference to it, and so destroyed after it. It is
    // also what is read once exec() returns.
    Caddop d;
    d.m_start_row = m_current_row;
    AddOpForm form(d, m_frame->flow_list(), this);
    // Leaving by "exit" adds nothing here, but does not undo what the form's other buttons did
    // meanwhile.
    if (form.exec() != QDialog::Accepted) return;
    // check() returns the reason for refusal as text; an empty text lets the row be added.
    if (const std::string why = d.check(); !why.empty()) {
        vorn::message_box(why);
        return;
    }
    e.flow_add(d.code(), d.value());
    // Also sets m_current_row back to -1, so the remembered row does not outlive the added one.
    RefreshList();
    if (e.m_flows[0].rows > 1) ScrollToLast();
    focus_list();
}

void Coperate2::OnDialog() {
    boxes_to_members();
    focus_list();
}

// The row leaves the engine's table first, is saved, and is then taken out of the list under the
// same index. The rows below move up by one in both, so no refill is needed.
void Coperate2::OnDel() {
    const int i = selected_row();
    if (i < 0) {
        please_click("please click one row", "没有高亮显示的行");
        return;
    }
    theEngine.flow_delete(i);
    theEngine.save_flows();
    {
        const QSignalBlocker hold(m_list);
        m_list->removeRow(i);
    }
    focus_list();
}

// "up" and "top" (toward -1) take a row but the first, "down" and "bot" (toward +1) a row but
// the last; an empty list does nothing and says nothing.
int Coperate2::movable_row(int toward) const {
    const int i = selected_row();
    // With three rows, moving up accepts rows 1 and 2, and moving down accepts 0 and 1. No
    // selection gives -1, which fails both tests.
    const bool ok = toward < 0 ? i >= 1 : i >= 0 && i < m_list->rowCount() - 1;
    if (ok) return i;
    if (m_list->rowCount() > 0) {
        if (toward < 0) please_click("please click one row(except first)", "没有高亮显示的行(第一行不算)");
        else please_click("please click one row(except last)", "没有高亮显示的行(最后一行不算)");
    }
    return -1;
}

// The row swaps with its neighbour; the selection moves with it.
void Coperate2::step_row(int toward) {
    if (const int i = movable_row(toward); i >= 0) {
        // Only the two swapped rows are rewritten: row 2 going up rewrites rows 2 and 1.
        // m_suppress covers the writes.
        if (toward < 0) theEngine.swap_flow_rows(i);
        else theEngine.flow_swap_next(i);
        theEngine.save_flows();
        m_suppress = 1;
        write_row(i);
        write_row(i + toward);
        m_suppress = 0;
        // Moves the current cell along with the selection, so the keyboard goes on from the moved
        // row and a second click moves the same row further.
        m_list->setCurrentCell(i + toward, 0);
        m_list->selectRow(i + toward);
    }
    focus_list();
}

void Coperate2::OnUp() { step_row(-1); }
void Coperate2::OnDown() { step_row(1); }

// A move to the top shifts each row above the old place, so the whole list is refilled. That
// clears the selection: unlike "up", another move needs a row picked again.
void Coperate2::OnTop() {
    if (const int i = movable_row(-1); i >= 0) {
        theEngine.move_flow_row_top(i);
        theEngine.save_flows();
        RefreshList();
    }
    focus_list();
}

// Works like OnTop in the other direction, again with a full refill and no row left selected.
void Coperate2::OnBot() {
    if (const int i = movable_row(1); i >= 0) {
        theEngine.flow_move_to_end(i);
        theEngine.save_flows();
        RefreshList();
    }
    focus_list();
}

// Running, reading and the "dialog" and "edit" boxes stay visible, so editing can always be
// switched on again.
void Coperate2::show_editing() {
    const bool on = m_edit != 0;
    // The element type is spelled out because the list mixes push buttons and a check box, from
    // which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{m_save, m_del, m_up, m_down, m_add, m_top, m_bot, m_auto_box})
        w->setVisible(on);
}

// The boxes must be read before disarm, which writes the boxes from the members: in the other
// order, while recording, the old m_edit would undo the user's click. Recording ends here because
// "auto", its switch, may just have been hidden.
void Coperate2::OnEdit() {
    boxes_to_members();
    show_editing();
    disarm();
    focus_list();
}

void Coperate2::OnAuto() {
    boxes_to_members();
    // The engine's flag takes the box's value, 1 or 0, so unticking ends recording as well.
    theEngine.m_flow_recording = m_auto;
}

// The signal does not say here which row changed, so each box is compared with the flow. Equal
// rows are skipped, which keeps the files from being written when no tick has changed.
void Coperate2::OnItemChanged() {
    if (m_suppress) return;
    flow_table& f = theEngine.m_flows[0];
    for (int i = 0; i < m_list->rowCount() && i < f.rows; ++i) {
        const QTableWidgetItem* it = m_list->item(i, 0);
        if (!it) continue;
        const int on = it->checkState() == Qt::Checked ? 1 : 0;
        if (f.checked[i] == on) continue;
        f.checked[i] = on;
        if (m_edit) theEngine.save_flows();
    }
}

// Works on the row remembered by OnAdd, not on the current selection. With three rows, 0 to 2 are
// accepted; -1 or 3 gives the message and returns 1. A replaced row keeps its tick, is saved at
// once and is rewritten alone in the list, so m_current_row stays valid for another replace.
int Coperate2::ReplaceRow(int code, double value) {
    flow_table& f = theEngine.m_flows[0];
    if (m_current_row < 0 || m_current_row >= f.rows) {
        theEngine.message("please select one row", "要先选中一行才能替换,添加了行以后要重新选");
        return 1;
    }
    f.code[m_current_row] = code;
    f.param[m_current_row] = value;
    theEngine.save_flows();
    m_suppress = 1;
    write_row(m_current_row);
    m_suppress = 0;
    focus_list();
    return 0;
}
