// The files page over the history store, and the two log pages with the machine log's
// buttons.
#include "app/ui/history_pages.h"
#include "ui/form_widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/file_history.h"
#include "app/machine_log.h"
#include "app/ui/main_frame.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"

namespace {

using widgets::qs;

// Sorting stays off because the order of rows carries meaning: the files page uses a row number as
// an index into m_entries, and the logs insert their newest line at row 0.
QListWidget* log_list(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSortingEnabled(false);
    // A long path scrolls sideways rather than wrapping.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setWordWrap(false);
    return list;
}

}  // namespace

Cedit7::Cedit7(CMainFrame* frame) : CeditPage(frame, "Cedit7", QColor(150, 150, 150)) {
    m_list = log_list(this);
    m_list->setObjectName("history");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_del = new QPushButton("del", this);
    m_save_log = new QCheckBox("save log", this);
    auto* side = new QVBoxLayout;
    side->addWidget(m_del);
    side->addWidget(m_save_log);
    side->addStretch();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(m_list, 1);
    row->addLayout(side);

    // The entries are synchronised before fill_list copies them into the widget, and the selection
    // signal is connected only after that, so building the page opens no file.
    vorn::SyncHistoryFiles(theEngine, m_entries, 0);
    fill_list();
    m_save_log->setChecked(theEngine.m_history_on != 0);

    connect(m_list, &QListWidget::currentRowChanged, this, &Cedit7::OnSelChange);
    connect(m_del, &QPushButton::clicked, this, &Cedit7::OnDel);
    connect(m_save_log, &QCheckBox::clicked, this, &Cedit7::OnSaveLog);
}

// Rebuilds the rows from m_entries so that row n shows entry n. The blocker keeps clear() from
// reporting a changed row, which OnSelChange would take as a request to open a file.
void Cedit7::fill_list() {
    const QSignalBlocker hold(m_list);
    m_list->clear();
    for (const std::string& s : m_entries) m_list->addItem(qs(s));
}

// Setting the box in code raises no clicked signal, so OnSaveLog does not run and nothing is
// saved.
void Cedit7::UpdateCaptions() { m_save_log->setChecked(theEngine.m_history_on != 0); }

// A row is inserted only when add_history_entry reports a new entry, which keeps the rows in step
// with m_entries. Without the blocker, selecting row 0 would open the file once more through
// OnSelChange.
void Cedit7::add_entry(const std::string& path) {
    const QSignalBlocker hold(m_list);
    if (vorn::add_history_entry(theEngine, m_entries, path)) m_list->insertItem(0, qs(path));
    m_list->setCurrentRow(0);
}

void Cedit7::OnSelChange(int row) {
    // The row is -1 when the list has no current entry.
    if (row < 0 || row >= static_cast<int>(m_entries.size())) return;
    doc().OpenHistoryFile(m_entries[row]);
}

void Cedit7::OnDel() {
    const int row = m_list->currentRow();
    // The current row can be deselected and still be current, so the selection is checked too; an
    // entry that is not highlighted is never removed.
    if (row < 0 || row >= static_cast<int>(m_entries.size()) || !m_list->item(row)->isSelected()) return;
    m_entries.erase(m_entries.begin() + row);
    {
        const QSignalBlocker hold(m_list);
        // takeItem hands the item over to the caller, so it must be deleted here. Removing it
        // moves the current row to a neighbour, and the blocker keeps that neighbour's file from
        // being opened.
        delete m_list->takeItem(row);
        // With no current row, a second click on the button removes nothing, and a click on any
        // remaining entry counts as a change and opens it.
        m_list->setCurrentRow(-1);
    }
    vorn::SyncHistoryFiles(theEngine, m_entries, 1);
}

void Cedit7::OnSaveLog() {
    theEngine.m_history_on = m_save_log->isChecked() ? 1 : 0;
    theEngine.save_params(0);
}

// Only creates the list and the button; each derived page puts them into its own layout.
LogPage::LogPage(CMainFrame* frame, const char* name, QColor background) : CeditPage(frame, name, background) {
    m_list = log_list(this);
    m_clear = new QPushButton("clear", this);
    connect(m_clear, &QPushButton::clicked, m_list, &QListWidget::clear);
}

void LogPage::insert_line(const std::string& text) { m_list->insertItem(0, qs(text)); }

Cedit8::Cedit8(CMainFrame* frame) : LogPage(frame, "Cedit8", QColor(140, 100, 140)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(m_list, 1);
    row->addWidget(m_clear, 0, Qt::AlignTop);
}

Cedit9::Cedit9(CMainFrame* frame) : LogPage(frame, "Cedit9", QColor(100, 140, 100)) {
    m_repeat = new QPushButton(this);
    m_pause = new QPushButton(this);
    m_absorb = new QPushButton(this);
    m_cancel = new QPushButton(this);
    m_conti = new QPushButton(this);
    // A push button keeps a fixed height by default, so the buttons that span both grid rows need
    // an expanding vertical policy to fill them.
    for (QPushButton* b : {m_repeat, m_conti}) b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* buttons = new QGridLayout;
    buttons->addWidget(m_repeat, 0, 0, 2, 1);
    buttons->addWidget(m_pause, 0, 1);
    buttons->addWidget(m_absorb, 1, 1);
    buttons->addWidget(m_cancel, 0, 2, 2, 1);
    buttons->addWidget(m_conti, 0, 3, 2, 1);
    m_cancel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addLayout(buttons);
    row->addWidget(m_list, 1);
    row->addWidget(m_clear, 0, Qt::AlignTop);
    // The five buttons were created without text, so all of them must exist before this call.
    UpdateCaptions();

    using B = vorn::MachineLogButton;
    // The button's meaning is captured by value because the handler outlives the constructor, and
    // the document is asked for at each click.
    auto bind = [this](QPushButton* b, B which) {
        connect(b, &QPushButton::clicked, this, [this, which] {
            vorn::run_machine_log_button(doc(), which);
        });
    };
    bind(m_repeat, B::repeat);
    bind(m_pause, B::pause);
    bind(m_cancel, B::cancel);
    bind(m_absorb, B::absorb);
    bind(m_conti, B::conti);
}

void Cedit9::UpdateCaptions() {
    const Cengine& e = theEngine;
    m_repeat->setText(qs(e.lang_button_caption("repeat", "开始/重复")));
    m_pause->setText(qs(e.lang_button_caption("pause", "暂停")));
    m_cancel->setText(qs(e.lang_button_caption("cancel", "取消")));
    m_conti->setText(qs(e.lang_button_caption("conti", "单页连版")));
    m_absorb->setText(qs(e.lang_button_caption("absorb", "吸风")));
}
