/*
 * Puts the members of a Caddop object on screen and carries the user's edits back into it. Data
 * moves in two steps: to_members copies the widgets into the object, and to_controls shows the
 * object in the widgets. Between the two, a handler lets the object react to the new choice, so
 * the list handlers run copy, react, show in that order. The object is held by reference, so it
 * must outlive the form; its owner reads the result from it after the dialog closes.
 */
#include "flows/ui/add_op_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "ui/form_widgets.h"
#include "engine/engine.h"
#include "flows/flow_table.h"

using namespace widgets;

namespace {

// Qt makes the first item current when items go into an empty combo box, so the index is set last,
// even when it is -1. With three items, index 2 picks the last one, while 3 or -1 leaves the box
// blank.
void fill(QComboBox* list, const std::vector<std::string>& items, int index) {
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string& s : items) list->addItem(qs(s));
    // A stored index with no item shows no choice and is kept unless one is picked.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace

AddOpForm::AddOpForm(Caddop& d, vorn::FlowListPage* page, QWidget* parent)
    : QDialog(parent), m_d(d), m_page(page) {
    setWindowTitle("Dialog");
    setObjectName("Caddop");
    // Runs before any list is filled, because the lists, indices and texts shown below are read
    // from this object.
    m_d.OnInitDialog();
    const Cengine& e = theEngine;
    auto button = [this, &e](const char* name, const char* en, const char* zh) {
        auto* b = new QPushButton(qs(e.lang_text(en, zh)), this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default, so Enter would press whichever has the
        // focus. With this off, Enter goes to the one default button, "add", whose handler does
        // not close the form.
        b->setAutoDefault(false);
        return b;
    };
    m_category = new QComboBox(this);
    m_category->setObjectName("category");
    m_operation = new QComboBox(this);
    m_operation->setObjectName("operation");
    // Long Chinese names must read whole in the open list.
    m_operation->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_param = new QLineEdit(this);
    m_param->setObjectName("param");
    m_param->setAlignment(Qt::AlignCenter);
    m_sub_flow = new QComboBox(this);
    m_sub_flow->setObjectName("sub flow");
    m_name = new QLineEdit(this);
    m_name->setObjectName("name");
    m_name->setAlignment(Qt::AlignCenter);
    // The stored name holds 31 UTF-16 units, as many as a QString of this length.
    m_name->setMaxLength(kFlowNameUnits - 1);
    m_add = button("add", "add", "添加");
    m_add->setDefault(true);
    m_ok = button("add and exit", "add and exit", "添加并退出");
    m_exit = button("exit", "exit", "退出");
    m_replace = button("replace", "replace", "替换");
    m_clear = button("clear", "clear", "清空主流程");
    m_read_sub = button("read sub flow", "read sub flow", "读子流程到主流程");
    m_save_sub = button("save sub flow", "save sub flow", "主流程内容存到子流程");

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_category, 0, 0, 1, 3);
    grid->addWidget(m_operation, 1, 0, 1, 3);
    grid->addWidget(new QLabel("param", this), 2, 0);
    grid->addWidget(m_param, 2, 1);
    grid->addWidget(m_add, 3, 0);
    grid->addWidget(m_ok, 3, 1);
    grid->addWidget(m_exit, 3, 2);
    grid->addWidget(m_replace, 4, 0);
    grid->addWidget(m_clear, 4, 2);
    grid->addWidget(m_sub_flow, 5, 0);
    grid->addWidget(m_name, 5, 1, 1, 2);
    grid->addWidget(m_read_sub, 6, 0, 1, 2);
    grid->addWidget(m_save_sub, 6, 2);

    // These two lists get their items once, here; to_controls later only moves their index. The
    // operation list is refilled there on each call, because m_ops can differ after a handler has
    // run.
    fill(m_category, m_d.category_list(), m_d.m_category);
    fill(m_sub_flow, m_d.sub_flow_list(), m_d.m_sub_flow);
    to_controls();

    // The signal activated comes only from a user's pick, not from setCurrentIndex, so to_controls
    // cannot start the handler again. to_members has to run first, or to_controls would overwrite
    // freshly typed text with the old members.
    connect(m_category, &QComboBox::activated, this, [this] {
        to_members();
        m_d.OnCategoryChanged();
        to_controls();
    });
    connect(m_operation, &QComboBox::activated, this, [this] {
        to_members();
        m_d.OnOperationChanged();
        to_controls();
    });
    connect(m_sub_flow, &QComboBox::activated, this, [this] {
        to_members();
        m_d.OnSubFlowChanged();
        to_controls();
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        to_members();
        m_d.OnAdd(m_page);
    });
    // Goes through the override, so the widgets are copied before the form closes. "exit" copies
    // nothing, but what earlier handlers put into the object stays there.
    connect(m_ok, &QPushButton::clicked, this, &AddOpForm::accept);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_replace, &QPushButton::clicked, this, [this] {
        to_members();
        m_d.OnReplace(m_page);
    });
    // This handler and the next use the members as they stand; a picked sub flow is already among
    // them through the list's own handler.
    connect(m_clear, &QPushButton::clicked, this, [this] { m_d.OnClear(m_page); });
    connect(m_read_sub, &QPushButton::clicked, this, [this] { m_d.OnReadSubFlow(m_page); });
    connect(m_save_sub, &QPushButton::clicked, this, [this] {
        to_members();
        m_d.OnSaveSubFlow();
    });
}

// Both texts are taken as typed, in UTF-8; the parameter is not parsed or checked here.
void AddOpForm::to_members() {
    read_list(m_category, &m_d.m_category);
    read_list(m_operation, &m_d.m_entry);
    read_list(m_sub_flow, &m_d.m_sub_flow);
    m_d.m_param = m_param->text().toStdString();
    m_d.m_name = m_name->text().toStdString();
}

void AddOpForm::to_controls() {
    {
        const QSignalBlocker quiet(m_category);
        m_category->setCurrentIndex(m_d.m_category >= 0 && m_d.m_category < m_category->count() ? m_d.m_category : -1);
    }
    // The texts keep the order of m_ops, so m_entry serves as an index into both the list and
    // m_ops.
    std::vector<std::string> ops;
    for (const vorn::op_list_entry& op : m_d.m_ops) ops.push_back(op.text);
    fill(m_operation, ops, m_d.m_entry);
    {
        const QSignalBlocker quiet(m_sub_flow);
        m_sub_flow->setCurrentIndex(m_d.m_sub_flow >= 0 && m_d.m_sub_flow < m_sub_flow->count() ? m_d.m_sub_flow : -1);
    }
    m_param->setText(qs(m_d.m_param));
    m_name->setText(qs(m_d.m_name));
}

void AddOpForm::accept() {
    // Must come before the base call, which ends exec() with Accepted; the caller then reads the
    // object.
    to_members();
    QDialog::accept();
}
