// Hold-to-jog on one button: the press, the drag off, the release and the owner's focus and
// visibility, watched through an event filter so the button itself stays a plain button.
#include "ui/hold_jog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

#include <cstdlib>

#include "ui/typed_field.h"
#include "platform/message.h"
#include "platform/text.h"

HoldJog::HoldJog(QAbstractButton* button, QWidget* owner, std::function<void()> start, std::function<void()> stop)
    : QObject(button), m_button(button), m_owner(owner), m_start(std::move(start)), m_stop(std::move(stop)) {
    button->installEventFilter(this);
    if (owner && owner != button) owner->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { on_focus_changed(now); });
}

HoldJog::~HoldJog() {
    // A button destroyed under the finger must not leave the head moving.
    finish();
}

void HoldJog::finish() {
    if (!m_jogging) return;
    m_jogging = false;
    if (m_stop) m_stop();
}

void HoldJog::on_focus_changed(QWidget* now) {
    if (!m_jogging) return;
    const QWidget* keep = m_owner ? m_owner : m_button;
    if (now && (now == keep || keep->isAncestorOf(now))) return;
    finish();
}

bool HoldJog::eventFilter(QObject* watched, QEvent* ev) {
    switch (ev->type()) {
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        finish();
        break;
    case QEvent::EnabledChange:
        if (watched == m_button && !m_button->isEnabled()) finish();
        break;
    default:
        break;
    }
    if (watched != m_button) return false;
    switch (ev->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(ev);
        // A double click's second press is a new press: it jogs again only after a stop.
        if (me->button() == Qt::LeftButton && !m_jogging && m_button->isEnabled()) {
            m_jogging = true;
            QPointer<HoldJog> alive(this);
            if (m_start) m_start();
            if (!alive) return false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(ev);
        if (m_jogging && !m_button->rect().contains(me->position().toPoint())) finish();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) finish();
        break;
    default:
        break;
    }
    return false;
}

void watch_jog_speed(QLineEdit* edit, double hi, double* speed) {
    new TypedField(edit, [hi, speed](const QString& text) {
        double v = 0;
        std::string why = check_number(text, 0.0, hi, &v);
        if (why.empty()) *speed = v;
        else why = number_range_message(0.0, hi);  // no number at all gets the range too
        return why;
    });
}
