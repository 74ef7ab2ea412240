// The register editor's window over RegisterSet: every button takes the fields it needs, runs
// the core operation and shows the texts it left.
#include "settings/ui/reg_dlg.h"
#include "ui/form_widgets.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/save_file_dialog.h"
#include "engine/engine.h"
#include "ui/open_file_dialog.h"
#include "platform/message.h"

namespace {

using widgets::qs;

// The list's index is the position in register_filters(), and that index is what the constructor's
// handlers store as the filter. Index 0 is set before any handler is connected, so building the
// list triggers no refresh.
QComboBox* filter_list(QWidget* parent, const char* name) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    for (const std::string& item : register_filters()) list->addItem(qs(item));
    list->setCurrentIndex(0);
    return list;
}

// A read-only text pane; without wrapping, a long entry stays on one line and the columns keep
// their alignment.
QPlainTextEdit* pane(QWidget* parent, const char* name) {
    auto* p = new QPlainTextEdit(parent);
    p->setObjectName(name);
    p->setReadOnly(true);
    p->setLineWrapMode(QPlainTextEdit::NoWrap);
    p->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The lists line their notes up with spaces.
    p->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return p;
}

// The editor's texts end their lines in CR LF; the panes break at LF alone.
QString pane_text(const std::string& s) { return qs(s).remove('\r'); }

// True once a listed register holds something other than kRegNone. Table rows of kind 0 are
// skipped, so a value there doesn't count. values needs kRegCount entries, as it is indexed by
// register number.
bool any_value(const std::vector<int>& values) {
    for (int n = kRegFirstListed; n < kRegCount; ++n)
        if (register_table()[static_cast<size_t>(n)].kind != 0 && values[static_cast<size_t>(n)] != kRegNone)
            return true;
    return false;
}

}  // namespace

CregDlg::CregDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("寄存器");
    auto* outer = new QVBoxLayout(this);
    auto* fields = new QHBoxLayout;
    m_number = new QLineEdit("0", this);
    m_number->setObjectName("number");
    m_value = new QLineEdit(this);
    m_value->setObjectName("value");
    m_note = new QLineEdit(this);
    m_note->setObjectName("note");
    m_note->setReadOnly(true);
    fields->addWidget(m_number);
    fields->addWidget(new QLabel("=", this));
    fields->addWidget(m_value);
    fields->addWidget(m_note, 1);
    outer->addLayout(fields);

    auto* buttons = new QGridLayout;
    // Makes a button, wires its click to a member function and places it in the grid, returning it
    // for the member that keeps it.
    auto add = [&](const char* text, int row, int col, void (CregDlg::*slot)()) {
        auto* b = new QPushButton(text, this);
        // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one
        // would then take Enter from the default button set below.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b, row, col);
        return b;
    };
    m_query = add("查询寄存器 get", 0, 0, &CregDlg::OnQuery);
    m_set_one = add("设置寄存器 set", 0, 1, &CregDlg::OnSetOne);
    m_read_all = add("从机器调出参数", 0, 2, &CregDlg::OnReadAll);
    m_read_all->setDefault(true);
    m_save_machine = add("保存机器参数", 0, 3, &CregDlg::OnSaveMachine);
    m_read_file = add("从文件读出参数", 1, 0, &CregDlg::OnReadFile);
    m_compare = add("比较文件和机器的差异", 1, 1, &CregDlg::OnCompare);
    m_overwrite = add("用文件参数覆盖机器", 1, 2, &CregDlg::OnOverwrite);
    m_exit = new QPushButton("退出exit", this);
    m_exit->setAutoDefault(false);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_exit, 1, 3);
    outer->addLayout(buttons);

    auto* panes = new QGridLayout;
    m_file_filter = filter_list(this, "file_filter");
    m_machine_filter = filter_list(this, "machine_filter");
    m_file_pane = pane(this, "file_list");
    m_machine_pane = pane(this, "machine_list");
    m_result_pane = pane(this, "result");
    panes->addWidget(m_file_filter, 0, 0);
    panes->addWidget(m_machine_filter, 0, 1);
    panes->addWidget(m_file_pane, 1, 0);
    panes->addWidget(m_machine_pane, 1, 1);
    panes->addWidget(m_result_pane, 1, 2);
    outer->addLayout(panes, 1);

    // A new number makes the shown value and note those of no register.
    connect(m_number, &QLineEdit::textEdited, this, [this] {
        // textEdited reports typing and not setText, so a number set by code would leave these two
        // fields standing.
        m_value->clear();
        m_note->clear();
    });
    connect(m_file_filter, &QComboBox::currentIndexChanged, this, [this](int k) {
        // The filter is stored first because ShowFileList takes no argument and works from m_regs.
        // The other list's text is left alone.
        m_regs.m_file_filter = k;
        m_regs.ShowFileList();
        show_panes();
    });
    connect(m_machine_filter, &QComboBox::currentIndexChanged, this, [this](int k) {
        m_regs.m_machine_filter = k;
        m_regs.ShowMachineList();
        show_panes();
    });
    resize(1200, 700);
}

// The operations leave their texts in m_regs and touch no widget, so a handler that changes them
// has to call this before the user sees anything.
void CregDlg::show_panes() {
    m_file_pane->setPlainText(pane_text(m_regs.m_file_list));
    m_machine_pane->setPlainText(pane_text(m_regs.m_machine_list));
    m_result_pane->setPlainText(pane_text(m_regs.m_result));
}

// On a nonzero result the value and note fields keep what they showed. The panes aren't refreshed
// here.
void CregDlg::OnQuery() {
    if (m_regs.Query(m_number->text().toStdString()) != 0) return;
    m_value->setText(qs(m_regs.m_value_text));
    m_note->setText(qs(m_regs.m_note));
}

void CregDlg::OnSetOne() {
    // The value travels through m_value_text while the number is an argument, so it must be stored
    // before the call.
    m_regs.m_value_text = m_value->text().toStdString();
    m_regs.OnSetOne(m_number->text().toStdString());
    show_panes();
}

void CregDlg::OnReadAll() {
    m_regs.GetAllRegisters();
    show_panes();
}

// Reads the registers afresh before saving, so the file doesn't rest on an earlier read. The panes
// are refreshed ahead of the result test, which lets a failed read show its texts too.
void CregDlg::OnSaveMachine() {
    const int read = m_regs.GetAllRegisters();
    show_panes();
    if (read != 0) return;
    // Whether the machine's values were read is a question of the values, not of the filter.
    if (!any_value(m_regs.m_machine)) {
        vorn::message_box("请先调出机器全部寄存器参数");
        return;
    }
    vorn::FileDialog d;
    d.open = false;
    d.filter = "dreg Files (*.dreg)";
    d.default_suffix = "dreg";
    d.default_name = theEngine.m_job_name;
    // Any result but 1 ends the save with nothing written; chosen[0] is used only after a 1.
    if (run_save_dialog(this, d) != 1) return;
    if (m_regs.SaveDregFile(d.chosen[0]) == 0) vorn::message_box("保存寄存器文件 \"" + d.chosen[0] + "\"");
}

// A cancelled dialog or a failed load returns early and leaves the panes as they were.
void CregDlg::OnReadFile() {
    vorn::FileDialog d;
    d.open = true;
    d.filter = "dreg Files (*.dreg)";
    if (run_file_dialog(this, d) != 1) return;
    if (m_regs.LoadDregFile(d.chosen[0]) != 0) return;
    vorn::message_box("读出寄存器文件成功 \"" + d.chosen[0] + "\"");
    // Rebuilds the list text under the current file filter; show_panes alone would copy the text
    // from before the load.
    m_regs.ShowFileList();
    show_panes();
}

// No file is chosen here: the comparison works from what m_regs holds, and its texts are shown
// whatever the outcome.
void CregDlg::OnCompare() {
    m_regs.CompareFileWithMachine();
    show_panes();
}

void CregDlg::OnOverwrite() {
    m_regs.WriteFileToMachine();
    show_panes();
}
