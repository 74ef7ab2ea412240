/*
 * Shows a fixed sketch of a slotted frame beside a form that edits the caller's CconcaveDlg in
 * place. Each line edit is kept in one list with the member it belongs to and whether its range is
 * checked; filling the controls and reading them back both walk that list. Opening a file refills
 * the controls from the members, while saving and OK first read the controls into them. Values are
 * stored one by one as they are read, so those already taken stay in the dialog object even if the
 * form is cancelled later.
 */
#include "commands/ui/concave_form.h"
#include "platform/own_texts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/concave_dialog.h"
#include "commands/frame_dialog.h"
#include "commands/ui/frame_form.h"
#include "ui/form_widgets.h"
#include "platform/text.h"

ConcavePicture::ConcavePicture(QWidget* parent) : QWidget(parent) { setMinimumSize(260, 360); }

// The frame with its slots on one side and a hole; crosswise the slot side is on top.
void ConcavePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(20, 20, -20, -20);
    p.translate(area.center());
    // A positive turn is clockwise on the screen, which brings the left edge with its slots to the
    // top.
    if (crosswise) p.rotate(90);
    // The sizes are fixed and do not follow the typed values. At the minimum size of 260 by 360
    // the margins leave 220 by 320, just wide enough for the frame lying crosswise.
    const double w = 120, h = 220;  // drawn lengthwise: slots down the left edge
    p.setPen(QPen(Qt::black, 2));
    QPainterPath path;
    path.moveTo(w / 2, -h / 2);
    path.lineTo(-w / 2, -h / 2);
    // The outline runs down the left edge and cuts a slot, 24 high, around each of these heights.
    for (double m : {-60.0, 0.0, 60.0}) {
        path.lineTo(-w / 2, m - 12);
        path.lineTo(-w / 2 + 24, m - 12);
        // Starts at the top of the circle, where the line before it ended (x = -36), and sweeps
        // clockwise to its bottom, which rounds the slot's inner end.
        path.arcTo(QRectF(-w / 2 + 12, m - 12, 24, 24), 90, -180);
        path.lineTo(-w / 2, m + 12);
    }
    path.lineTo(-w / 2, h / 2);
    path.lineTo(w / 2, h / 2);
    path.closeSubpath();
    p.drawPath(path);
    p.setPen(QPen(Qt::darkGray, 1.5));
    p.drawRoundedRect(QRectF(0, -70, 30, 50), 15, 15);
    p.drawRect(QRectF(-w / 2 + 40, -h / 2 + 30, w - 60, h - 60));  // the work
    p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
    p.drawLine(QPointF(-w / 2 - 10, 0), QPointF(w / 2 + 10, 0));  // the middle line
}

// The fields keep pointers into d, and the form a reference to it, so d must outlive the form.
ConcaveForm::ConcaveForm(CconcaveDlg& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle("Dialog");
    const bool en = d.english;
    auto* outer = new QHBoxLayout(this);
    picture = new ConcavePicture(this);
    outer->addWidget(picture, 1);
    auto* right = new QVBoxLayout;
    outer->addLayout(right);
    auto* files = new QHBoxLayout;
    open = new QPushButton(en ? "open" : "打开", this);
    save = new QPushButton(en ? "save" : "保存", this);
    files->addWidget(open);
    files->addWidget(save);
    right->addLayout(files);
    horizontal = new QCheckBox(en ? "is horizontal" : "是否横向", this);
    right->addWidget(horizontal);
    auto* grid = new QGridLayout;
    right->addLayout(grid);
    int row = 0;
    // Column 1 also places the caption; column 2 puts a second edit beside the first, so next is
    // called only once the row is complete. The object name is what field() searches for.
    auto add = [&](const char* name, double* member, bool ranged, const char* zh, const char* english, int col = 1) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        if (col == 1) grid->addWidget(new QLabel(en ? english : zh, this), row, 0);
        grid->addWidget(edit, row, col);
        fields.push_back({member, ranged, edit});
        return edit;
    };
    auto next = [&] { ++row; };
    add("ol", &d.ol, true, "ol 外框边距", "ol "), next();
    add("or", &d.or_, true, "or 外框边距", "or "), next();
    add("ot", &d.ot, true, "ot 外框边距", "ot "), next();
    add("ob", &d.ob, true, "ob 外框边距", "ob "), next();
    add("rt", &d.rt, true, "rt 外框倒角", "rt "), next();
    add("rb", &d.rb, true, "rb 外框倒角", "rb "), next();
    add("r", &d.r, false, "r 卡槽倒角半径", "r ");
    // Disabled for typing, yet still in the list: it is shown and read back like the others.
    add("r2", &d.r2, false, "", "", 2)->setEnabled(false), next();
    add("d", &d.d, false, "d 卡槽深度", "d ");
    add("d2", &d.d2, false, "", "", 2), next();
    add("w", &d.w, false, "w 卡槽宽度", "w ");
    add("w2", &d.w2, false, "", "", 2), next();
    slot_round = new QCheckBox(en ? "is round " : "round 卡槽是否圆角", this);
    grid->addWidget(slot_round, row, 0, 1, 3), next();
    add("st3", &d.st3, true, "st3 卡槽距离", "st3 "), next();
    add("st2", &d.st2, true, "st2 卡槽距离", "st2 "), next();
    add("st1", &d.st1, true, "st1 卡槽距离", "st1 "), next();
    add("sb1", &d.sb1, true, "sb1 卡槽距离", "sb1 "), next();
    add("sb2", &d.sb2, true, "sb2 卡槽距离", "sb2 "), next();
    add("sb3", &d.sb3, true, "sb3 卡槽距离", "sb3 "), next();
    add("hx", &d.hx, true, "hx 孔宽度", "hx "), next();
    add("hy", &d.hy, true, "hy 孔高度", "hy "), next();
    hole_round = new QCheckBox(en ? "is round " : "round 孔是否圆角", this);
    grid->addWidget(hole_round, row, 0, 1, 3), next();
    add("dx", &d.dx, true, "dx 孔距离", "dx "), next();
    add("dy", &d.dy, true, "dy 孔距离", "dy "), next();
    add("dy2", &d.dy2, true, "dy2 孔2距离", "dy2 "), next();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so OK reaches ConcaveForm::accept and its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addWidget(buttons);

    connect(open, &QPushButton::clicked, this, [this] {
        m_d.open_file();
        show_members();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        take_controls(true);  // reported, yet the values taken so far are saved
        m_d.save_file();
    });
    // clicked fires for the user only, not for setChecked in show_members. A bad number stays
    // unreported here, and the picture turns all the same because the boxes are read before the
    // numbers.
    connect(horizontal, &QCheckBox::clicked, this, [this] {
        take_controls(false);
        picture->crosswise = m_d.horizontal != 0;
        picture->update();
    });
    show_members();
}

// Returns null for a name no edit carries.
QLineEdit* ConcaveForm::field(const char* name) const {
    for (const Field& f : fields)
        if (f.edit->objectName() == name) return f.edit;
    return nullptr;
}

void ConcaveForm::show_members() {
    for (const Field& f : fields) f.edit->setText(widgets::number_text(*f.member));
    horizontal->setChecked(m_d.horizontal != 0);
    slot_round->setChecked(m_d.slot_round != 0);
    hole_round->setChecked(m_d.hole_round != 0);
    picture->crosswise = m_d.horizontal != 0;
    picture->update();
}

// Stops at the first bad field and returns false: the boxes and the fields before it are stored,
// it and those after it keep their old values. With report set the user is told and taken to that
// field.
bool ConcaveForm::take_controls(bool report) {
    m_d.horizontal = horizontal->isChecked() ? 1 : 0;
    m_d.slot_round = slot_round->isChecked() ? 1 : 0;
    m_d.hole_round = hole_round->isChecked() ? 1 : 0;
    for (const Field& f : fields) {
        double v = 0;
        const bool number = widgets::read_number(f.edit, &v);
        // Both ends are allowed: 500 passes, 500.5 does not. Fields without a range take any
        // number, negative ones too.
        const bool in_range = !f.ranged || (v >= 0 && v <= 500);
        if (number && in_range) {
            *f.member = v;
            continue;
        }
        if (report) {
            QMessageBox::warning(this, windowTitle(),
                                 QString::fromStdString(f.ranged ? range_refusal(0, 500) : vorn::own_text(vorn::Own::enter_number)));
            f.edit->setFocus();
            f.edit->selectAll();
        }
        return false;
    }
    return true;
}

void ConcaveForm::accept() {
    // A refused value keeps the form open so that it can be corrected.
    if (!take_controls(true)) return;
    QDialog::accept();
}
