/*
 * Edits the projector count and a table with four zone limits per projector. The constructor
 * writes the stored integers into plain line edits, and accept reads them back through
 * read_unsigned into a copy. The count is judged first, then the zones row by row, and the
 * caller's struct is replaced only when all of them pass.
 */
#include "commands/ui/projector_form.h"
#include "platform/own_texts.h"
#include "ui/form_widgets.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "platform/text.h"

namespace {
using widgets::qs;

// Parses into a local first, so *out keeps its old value on failure. Zero passes, while a parsed
// -1 is refused like text that is no number.
bool read_unsigned(const QLineEdit* edit, int* out) {
    int v = 0;
    if (!vorn::parse_int(edit->text().toStdString(), &v) || v < 0) return false;
    *out = v;
    return true;
}
}  // namespace

ProjectorForm::ProjectorForm(vorn::ProjectorDialog& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle("Dialog");
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    count_label = new QLabel(qs(d.count_caption), this);
    count = new QLineEdit(QString::number(d.count), this);
    grid->addWidget(count_label, 0, 0);
    grid->addWidget(count, 0, 1);
    hint = new QLabel(qs(d.hint), this);
    hint->setWordWrap(true);
    grid->addWidget(hint, 1, 0, 1, 5);
    for (int c = 0; c < 4; ++c) {
        columns[c] = new QLabel(qs(d.column_captions[c]), this);
        grid->addWidget(columns[c], 2, c + 1);
    }
    // Rows 0 to 2 hold the count, the hint and the captions, so index 0, shown as projector 1,
    // lands in grid row 3. Every possible projector gets a row, whatever the count is.
    for (int i = 0; i < vorn::ProjectorDialog::kMaxCount; ++i) {
        grid->addWidget(new QLabel(QString::number(i + 1), this), i + 3, 0);
        const auto& z = d.zones[i];
        // This order must match the pointer array in accept, or a limit would be written back to
        // the wrong member.
        const int values[4] = {z.start_x, z.end_x, z.start_y, z.end_y};
        for (int c = 0; c < 4; ++c) {
            zones[i][c] = new QLineEdit(QString::number(values[c]), this);
            grid->addWidget(zones[i][c], i + 3, c + 1);
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

void ProjectorForm::accept() {
    vorn::ProjectorDialog out = m_d;
    auto refuse = [this](QLineEdit* edit, const std::string& why) {
        QMessageBox::warning(this, windowTitle(), qs(why));
        edit->setFocus();
        edit->selectAll();
    };
    // Only the count has changed in out at this point, the zones being still the stored ones, so a
    // refusal by check() is reported on the count field.
    if (!read_unsigned(count, &out.count) || !out.check().empty()) {
        refuse(count, vorn::own_format(vorn::Own::enter_integer_between, 0, vorn::ProjectorDialog::kMaxCount));
        return;
    }
    // The loop covers all rows and not just the first count of them: with a count of 2, a bad
    // entry in the last row still keeps the dialog open.
    for (int i = 0; i < vorn::ProjectorDialog::kMaxCount; ++i) {
        int* fields[4] = {&out.zones[i].start_x, &out.zones[i].end_x, &out.zones[i].start_y, &out.zones[i].end_y};
        for (int c = 0; c < 4; ++c)
            if (!read_unsigned(zones[i][c], fields[c])) {
                refuse(zones[i][c], vorn::own_text(vorn::Own::enter_unsigned));
                return;
            }
    }
    m_d = out;
    QDialog::accept();
}
