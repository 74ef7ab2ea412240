// The page pattern of the panels' tab pages and the placing of controls in dialog units.
#include "ui/panel_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "platform/message.h"
#include "ui/typed_field.h"
#include "ui/window_frame.h"

namespace {

// Pixels per dialog unit of the templates' 9-point font at 96 dpi, across and down.
constexpr double kDluPx = 1.5;

int dlu(int units) { return int(std::lround(units * kDluPx * std::max(0.5, theEngine.m_ui_factor))); }

}  // namespace

void set_background(QWidget* w, QColor c) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
}

void place_controls(QWidget* parent, const std::vector<DluControl>& controls) {
    (void)parent;
    struct Placed {
        const DluControl* c;
        QRect r;
    };
    std::vector<const DluControl*> order;
    for (const DluControl& c : controls) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->x < b->x; });
    std::vector<Placed> placed;
    for (const DluControl* c : order) {
        int x = dlu(c->x), w = dlu(c->cx);
        const int y = dlu(c->y), h = dlu(c->cy);
        if (qobject_cast<QAbstractButton*>(c->w) || qobject_cast<QLabel*>(c->w)) {
            const QString text = qobject_cast<QAbstractButton*>(c->w) ? static_cast<QAbstractButton*>(c->w)->text()
                                                                      : static_cast<QLabel*>(c->w)->text();
            w = std::max(w, c->w->fontMetrics().horizontalAdvance(text) + 12);
        }
        // A control that overlaps an earlier one's rows keeps the template's gap after it.
        for (const Placed& p : placed) {
            const bool rows_meet = c->y < p.c->y + p.c->cy && p.c->y < c->y + c->cy;
            if (!rows_meet) continue;
            const int gap = std::max(1, dlu(c->x - p.c->x - p.c->cx));
            x = std::max(x, p.r.right() + 1 + gap);
        }
        c->w->setGeometry(x, y, w, h);
        placed.push_back({c, c->w->geometry()});
    }
}

bool caption_fits(const QWidget* w) {
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    else return true;
    // An empty caption cannot be cut (the status bar's first pane is a pixel wide). A control
    // lower than its font cuts its caption too (rows that share a low pane).
    if (text.isEmpty()) return true;
    const QFontMetrics fm = w->fontMetrics();
    return fm.horizontalAdvance(text) + 4 <= w->width() && fm.height() <= w->height();
}

CeditPage::CeditPage(widgets::WindowFrame* frame, const char* name, QColor background) : m_frame(frame) {
    setObjectName(name);
    set_background(this, background);
}

void CeditPage::OnSetActive() {
    UpdateCaptions();
    if (!m_first_active) UpdateControls();
    m_first_active = false;
    place_controls(this, controls());
}

CvornDoc& CeditPage::doc() const { return m_frame->document(); }

void CeditPage::focus_view() const { m_frame->focus_view(); }

void CeditPage::resizeEvent(QResizeEvent* ev) {
    QWidget::resizeEvent(ev);
    place_controls(this, controls());
}

void CeditPage::keyPressEvent(QKeyEvent* ev) {
    // A key an edit or a list leaves unused stays there: only keys typed on the panel's
    // buttons and background go on to the drawing.
    QWidget* f = QApplication::focusWidget();
    if (f && isAncestorOf(f) && (f->inherits("QLineEdit") || f->inherits("QComboBox"))) {
        ev->accept();
        return;
    }
    QWidget::keyPressEvent(ev);
}

bool typed_number(const QString& text, double lo, double hi, double* out) {
    const std::string why = check_number(text, lo, hi, out);
    if (!why.empty()) vorn::message_box(why);
    return why.empty();
}

bool typed_int(const QString& text, int lo, int hi, int* out) {
    const std::string why = check_int(text, lo, hi, out);
    if (!why.empty()) vorn::message_box(why);
    return why.empty();
}
