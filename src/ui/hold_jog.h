// Hold-to-jog: a button that moves the head while it is held. The jog starts only on a press
// on the button; the stop goes out once, on the first of the press leaving the button, the
// release wherever it happens, the focus leaving the owner, or the owner or button hidden.
// A held press that comes back over the button does not start again, so the head never
// moves without the operator's finger on the button.
#pragma once

#include <QObject>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QString;
class QWidget;

class HoldJog : public QObject {
    Q_OBJECT
public:
    // Watches button; owner is the window whose focus and visibility end a jog (the button's
    // page). The object is a child of the button. start and stop may outlive neither: they are
    // called while the button exists, stop also when it is destroyed mid-jog.
    HoldJog(QAbstractButton* button, QWidget* owner, std::function<void()> start, std::function<void()> stop);
    ~HoldJog() override;

    bool jogging() const { return m_jogging; }
    // Ends a running jog now (the stop goes out once); nothing when none runs.
    void finish();

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    void on_focus_changed(QWidget* now);

    QAbstractButton* m_button;
    QWidget* m_owner;
    std::function<void()> m_start;
    std::function<void()> m_stop;
    bool m_jogging = false;
};

// A jog speed field: the speed typed is taken when editing ends; text that is no number from 0
// to hi is refused with the range message and the jogs go on at the speed before editing.
void watch_jog_speed(QLineEdit* edit, double hi, double* speed);
