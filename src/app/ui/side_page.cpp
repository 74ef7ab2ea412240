// The side panel pages' shared frame: placement in dialog units, command buttons, captions
// and the exchange of typed numbers.
#include "app/ui/side_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <climits>

#include "app/ui/main_frame.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/text.h"

namespace {
// The templates' font makes a dialog unit one and a half pixels both ways.
constexpr double kUnit = 1.5;
}  // namespace

SidePage::SidePage(CMainFrame* frame, const char* name, QColor background, QWidget* parent)
    : QWidget(parent), m_frame(frame) {
    setObjectName(name);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    setPalette(pal);
    // The templates' 9-point font, so every caption fits the button its template gives it.
    QFont f = font();
    f.setPixelSize(std::max(8, int(12 * theEngine.m_ui_factor)));
    setFont(f);
}

void SidePage::OnSetActive() {
    UpdateCaptions();
    if (m_activated) ToControls();
    m_activated = true;
}

int SidePage::dlu_x(int v) const { return int(v * kUnit * theEngine.m_ui_factor); }
int SidePage::dlu_y(int v) const { return int(v * kUnit * theEngine.m_ui_factor); }

QPushButton* SidePage::button(int x, int y, int w, int h, std::function<void()> action) {
    auto* b = new QPushButton(this);
    b->setGeometry(dlu_x(x), dlu_y(y), dlu_x(w), dlu_y(h));
    connect(b, &QPushButton::clicked, this, [action] { action(); });
    return b;
}

QPushButton* SidePage::command_button(int x, int y, int w, int h, void (CvornDoc::*handler)()) {
    return button(x, y, w, h, [this, handler] {
        (doc().*handler)();
        focus_view();
    });
}

QPushButton* SidePage::menu_button(int x, int y, int w, int h, int menu_id) {
    return button(x, y, w, h, [this, menu_id] {
        doc().OnCommand(menu_id);
        focus_view();
    });
}

QLineEdit* SidePage::edit(int x, int y, int w, int h) {
    auto* e = new QLineEdit(this);
    e->setGeometry(dlu_x(x), dlu_y(y), dlu_x(w), dlu_y(h));
    return e;
}

QComboBox* SidePage::list(int x, int y, int w, int h) {
    auto* c = new QComboBox(this);
    // A drop-down list's template height is its open list; the closed box is one row.
    c->setGeometry(dlu_x(x), dlu_y(y), dlu_x(w), std::min(dlu_y(h), dlu_y(15)));
    c->setMaxVisibleItems(std::max(4, h / 8));
    return c;
}

QLabel* SidePage::label(int x, int y, int w, int h, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setGeometry(dlu_x(x), dlu_y(y), dlu_x(w), dlu_y(h));
    return l;
}

QString SidePage::caption(const char* en, const char* zh) {
    return QString::fromStdString(theEngine.lang_button_caption(en, zh));
}

QString SidePage::plain_caption(const char* en, const char* zh) {
    return QString::fromUtf8(theEngine.m_language < 2 ? zh : en);
}

void SidePage::focus_view() { m_frame->focus_view(); }
void SidePage::update_views() { doc().UpdateAllViews(); }
CvornDoc& SidePage::doc() { return *m_frame->m_doc; }
Cengine& SidePage::eng() { return theEngine; }

namespace side_page {

bool read_number(const QLineEdit* edit, double* out) {
    if (vorn::parse_double(edit->text().toStdString(), out)) return true;
    theEngine.message("Please enter a number.", "请输入一个数。", vorn::kMsgWarning);
    return false;
}

bool read_int(const QLineEdit* edit, int lo, int hi, int* out) {
    int v = 0;
    if (vorn::parse_int(edit->text().toStdString(), &v) && v >= lo && v <= hi) {
        *out = v;
        return true;
    }
    // Without bounds of its own the edit takes any int.
    const bool any = lo == INT_MIN && hi == INT_MAX;
    const std::string en = any ? "Please enter an integer." : vorn::c_format("Please enter an integer between %d and %d.", lo, hi);
    const std::string zh = any ? "请输入一个整数。" : vorn::c_format("请输入 %d 到 %d 之间的整数。", lo, hi);
    theEngine.message(en.c_str(), zh.c_str(), vorn::kMsgWarning);
    return false;
}

bool number_in(double v, double lo, double hi) {
    if (v >= lo && v <= hi) return true;
    const std::string en = vorn::c_format("Please enter a number between %g and %g.", lo, hi);
    const std::string zh = vorn::c_format("请输入 %g 到 %g 之间的数。", lo, hi);
    theEngine.message(en.c_str(), zh.c_str(), vorn::kMsgWarning);
    return false;
}

}  // namespace side_page
