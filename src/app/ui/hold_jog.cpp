// Hold-to-jog on one button: the press, the drag off, the release and the owner's focus and
// visibility, watched through an event filter so the button itself stays a plain button.
#include "app/ui/hold_jog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

#include <cstdlib>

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

bool typed_jog_speed(QLineEdit* edit, const QString& text, double hi, double* speed) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == ".") return false;
    const std::string s = t.toStdString();
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || !(v >= 0.0 && v <= hi)) {
        vorn::message_box(vorn::c_format("Please enter a number between %g and %g.", 0.0, hi));
        // The field shows the speed the jogs go on sending.
        edit->setText(QString::fromStdString(vorn::c_format("%g", *speed)));
        return false;
    }
    *speed = v;
    return true;
}
