/*
 * Builds a tabbed form from the CconfigDlg field table and carries values between its controls and
 * the caller's record. The constructor creates one control per table entry, and m_controls,
 * m_captions and m_shown all share the table's index. show_values copies a record into the
 * controls; read goes the other way into a separate record, so a refused value leaves m_d as it
 * was. run_action and accept both store into m_d only after read gives no reason. What an action
 * has stored therefore stays in the caller's record even if the form is then cancelled.
 */
#include "settings/ui/config_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>

#include "ui/form_widgets.h"

using namespace widgets;
using Kind = CconfigDlg::Kind;

namespace {
constexpr int kColumns = 3;
}  // namespace

// Keeps a reference to d, not a copy, so d must outlive the form.
ConfigForm::ConfigForm(CconfigDlg& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle(d.language > 1 ? "monitor and optimize config" : "监控和优化配置 monitor and optimize config");
    const auto& fields = CconfigDlg::fields();
    // Sized before the loops because entries are filled by table position, tab by tab. m_captions
    // stays nullptr for boxes and buttons, which carry their own text.
    m_controls.assign(fields.size(), nullptr);
    m_captions.assign(fields.size(), nullptr);
    m_shown.assign(fields.size(), "");
    auto* outer = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    outer->addWidget(tabs);
    for (int t = 0; t < CconfigDlg::kTabs; ++t) {
        auto* page = new QWidget(tabs);
        auto* grid = new QGridLayout(page);
        std::vector<size_t> on_tab;
        for (size_t k = 0; k < fields.size(); ++k)
            if (fields[k].tab == t) on_tab.push_back(k);
        // Rounds up so that three columns hold every field: 10 fields give (10 + 2) / 3 = 4 rows.
        // An empty tab gives 0 rows, but then the loop that divides by rows does not run.
        const int rows = static_cast<int>((on_tab.size() + kColumns - 1) / kColumns);
        for (size_t n = 0; n < on_tab.size(); ++n) {
            const size_t k = on_tab[n];
            const CconfigDlg::Field& f = fields[k];
            // Fills downwards, then across, with two grid columns per pair. With 4 rows, field 5
            // lands in row 1, grid column 2, and field 9 in row 1, grid column 4.
            const int row = static_cast<int>(n) % rows, col = 2 * (static_cast<int>(n) / rows);
            const QString cap = qs(d.caption(f));
            QWidget* w = nullptr;
            switch (f.kind) {
                case Kind::check: {
                    auto* box = new QCheckBox(cap, page);
                    // clicked comes from the user and not from setChecked, so show_values can set
                    // the box without starting the action again.
                    if (f.action != CconfigDlg::kNone)
                        connect(box, &QCheckBox::clicked, this, [this, a = f.action] { run_action(a); });
                    w = box;
                    break;
                }
                case Kind::button: {
                    auto* b = new QPushButton(cap, page);
                    connect(b, &QPushButton::clicked, this, [this, a = f.action] { run_action(a); });
                    w = b;
                    break;
                }
                case Kind::list: {
                    // Starts with no choice; the show_values call at the end of the constructor
                    // selects the stored one.
                    auto* list = make_list(page, d.items(f), -1);
                    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                    // activated, unlike currentIndexChanged, is not sent by setCurrentIndex, so
                    // refreshing the form after an action does not trigger another.
                    if (f.action != CconfigDlg::kNone)
                        connect(list, &QComboBox::activated, this, [this, a = f.action] { run_action(a); });
                    w = list;
                    break;
                }
                case Kind::whole:
                case Kind::decimal:
                case Kind::text: {
                    auto* edit = new QLineEdit(page);
                    if (f.kind == Kind::text) edit->setMaxLength(static_cast<int>(vorn::kMonitorPathUnits));
                    else edit->setMaximumWidth(110);
                    w = edit;
                    break;
                }
            }
            w->setObjectName(f.name);
            m_controls[k] = w;
            if (f.kind == Kind::check || f.kind == Kind::button) {
                // The text is part of the control, so it spans both the caption and the control
                // column.
                grid->addWidget(w, row, col, 1, 2);
                continue;
            }
            QWidget* label = nullptr;
            if (f.action == CconfigDlg::kCustomHelp) {
                // The caption itself explains the special-handling numbers when clicked.
                auto* b = new QPushButton(cap, page);
                b->setFlat(true);
                connect(b, &QPushButton::clicked, this, [this, a = f.action] { run_action(a); });
                label = b;
            } else {
                label = new QLabel(cap, page);
            }
            m_captions[k] = label;
            grid->addWidget(label, row, col);
            grid->addWidget(w, row, col + 1);
        }
        // The empty row below the fields takes the spare height, keeping short tabs packed at the
        // top.
        grid->setRowStretch(rows, 1);
        tabs->addTab(page, qs(CconfigDlg::tab_caption(static_cast<CconfigDlg::Tab>(t), d.language)));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    // Must come after the loops, since it visits the control of every field.
    show_values(d);
}

QWidget* ConfigForm::control(const char* name) const {
    const auto& fields = CconfigDlg::fields();
    for (size_t k = 0; k < fields.size(); ++k)
        if (!std::strcmp(fields[k].name, name)) return m_controls[k];
    return nullptr;
}

// Also gives nullptr for check boxes and buttons, which have no separate caption; callers must
// test for it.
QWidget* ConfigForm::caption(const char* name) const {
    const auto& fields = CconfigDlg::fields();
    for (size_t k = 0; k < fields.size(); ++k)
        if (!std::strcmp(fields[k].name, name)) return m_captions[k];
    return nullptr;
}

void ConfigForm::show_values(const CconfigDlg& d) {
    const auto& fields = CconfigDlg::fields();
    // The field accessor f.i takes a non-const record. Here it is only read through, so d does not
    // change.
    CconfigDlg& c = const_cast<CconfigDlg&>(d);
    for (size_t k = 0; k < fields.size(); ++k) {
        const CconfigDlg::Field& f = fields[k];
        QWidget* w = m_controls[k];
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            box->setChecked(*f.i(c) != 0);
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            const int index = *f.i(c);
            // A stored index the list does not have shows as no selection: with 3 items, both 3
            // and -1 leave it blank.
            list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Remembered so that read can tell an untouched number from an edited one. It must be
            // renewed whenever the edit's text is set.
            m_shown[k] = d.text(f);
            edit->setText(qs(m_shown[k]));
        }
    }
}

// Starts from m_d, so whatever has no value-holding control, such as a button, keeps its present
// value. It stops at the first refused text, leaving *out only partly filled, so callers use *out
// only when the result is "". On success *bad is not touched.
std::string ConfigForm::read(CconfigDlg* out, int* bad) const {
    const auto& fields = CconfigDlg::fields();
    *out = m_d;
    for (size_t k = 0; k < fields.size(); ++k) {
        const CconfigDlg::Field& f = fields[k];
        QWidget* w = m_controls[k];
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            *f.i(*out) = box->isChecked() ? 1 : 0;
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            read_list(list, f.i(*out));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const std::string typed = edit->text().toStdString();
            // An untouched number keeps its exact value, so OK alone rewrites the same bytes.
            if (typed == m_shown[k] && f.kind != Kind::text) continue;
            const std::string why = out->set_text(f, typed);
            if (!why.empty()) {
                if (bad) *bad = static_cast<int>(k);
                return why;
            }
        }
    }
    const CconfigDlg::Field* wrong = nullptr;
    // Runs only after all controls have been taken over, so it sees the complete new record.
    const std::string why = out->check(&wrong);
    // Turns the pointer into a table position. This relies on check pointing wrong at an element
    // of this same table whenever it gives a reason.
    if (!why.empty() && bad) *bad = static_cast<int>(wrong - fields.data());
    return why;
}

// The action works on what the form shows now, not on what it was opened with. If a value is
// refused, the action does not run and m_d is unchanged. Afterwards the controls are refilled,
// because act receives m_d itself and may change it.
void ConfigForm::run_action(CconfigDlg::Action a) {
    CconfigDlg now;
    int bad = -1;
    const std::string why = read(&now, &bad);
    if (!why.empty()) {
        QMessageBox::warning(this, windowTitle(), qs(why));
        return;
    }
    m_d = now;
    if (m_d.act) m_d.act(m_d, a);
    show_values(m_d);
}

// Reached from the OK button. Returning without QDialog::accept keeps the form open, with the
// refused field brought to the front.
void ConfigForm::accept() {
    CconfigDlg out;
    int bad = -1;
    const std::string why = read(&out, &bad);
    if (!why.empty()) {
        QMessageBox::warning(this, windowTitle(), qs(why));
        if (bad >= 0) {
            const CconfigDlg::Field& f = CconfigDlg::fields()[bad];
            // Works as a page index because the constructor adds the tabs in the order of their
            // numbers.
            tabs->setCurrentIndex(f.tab);
            m_controls[bad]->setFocus();
        }
        return;
    }
    m_d = out;
    QDialog::accept();
}
