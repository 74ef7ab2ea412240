// Qt's mouse, wheel and key events of the view, handed to the headless dispatcher; here only
// what a window adds: the band on screen, the mouse grab that keeps a drag inside, cursor
// shapes, the focus, and the stop of a jog whose key-up never arrives.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>

#include "engine/engine.h"
#include "ui/machine_panel.h"
#include "ui/window_frame.h"
#include "view/vorn_view.h"

#if VORN_HAVE_XCB && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

constexpr int kWheelNotch = 120;

int mouse_flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    int f = 0;
    if (buttons & Qt::LeftButton) f |= vorn::kLeft;
    if (buttons & Qt::RightButton) f |= vorn::kRight;
    if (buttons & Qt::MiddleButton) f |= vorn::kMiddle;
    if (mods & Qt::ShiftModifier) f |= vorn::kShift;
    if (mods & Qt::ControlModifier) f |= vorn::kCtrl;
    return f;
}

int key_flags(Qt::KeyboardModifiers mods) { return mouse_flags(Qt::NoButton, mods); }

vorn::ClientPoint client(const QPointF& p) { return {int(p.x()), int(p.y())}; }

// Qt's key to the virtual-key number the dispatcher knows; 0 for keys it has no row for.
int view_key(int qt_key) {
    if ((qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) || (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)) return qt_key;
    switch (qt_key) {
        case Qt::Key_Shift: return vorn::kKeyShift;
        case Qt::Key_Control: return vorn::kKeyControl;
        case Qt::Key_Escape: return vorn::kKeyEscape;
        case Qt::Key_Left: return vorn::kKeyLeft;
        case Qt::Key_Up: return vorn::kKeyUp;
        case Qt::Key_Right: return vorn::kKeyRight;
        case Qt::Key_Down: return vorn::kKeyDown;
        case Qt::Key_Delete: return vorn::kKeyDelete;
        case Qt::Key_F2: return vorn::kKeyF2;
        case Qt::Key_F3: return vorn::kKeyF3;
        case Qt::Key_F4: return vorn::kKeyF4;
        case Qt::Key_F5: return vorn::kKeyF5;
        case Qt::Key_F7: return vorn::kKeyF7;
        case Qt::Key_Period: return vorn::kKeyPeriod;
        case Qt::Key_Slash: return vorn::kKeySlash;
        default: return 0;
    }
}

// Ctrl keys the view answers itself, so a frame shortcut on the same key cannot run too.
bool view_ctrl_key(int qt_key) {
    switch (qt_key) {
        case Qt::Key_A: case Qt::Key_C: case Qt::Key_Z: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up:
        case Qt::Key_Down: case Qt::Key_Period: case Qt::Key_Slash:
            return true;
        default:
            return false;
    }
}

// Keys whose press with Ctrl starts a jog that their release ends.
bool is_jog_key(int key) {
    return key == vorn::kKeyLeft || key == vorn::kKeyRight || key == vorn::kKeyUp || key == vorn::kKeyDown ||
           key == vorn::kKeyPeriod || key == vorn::kKeySlash;
}

// Whether the X server holds key `code` down now: a release of a key it still holds was the key
// repeating, whatever the order its press reaches us in. Unknown off X.
enum class KeyHeld { yes, no, unknown };

KeyHeld x11_key_held(quint32 code) {
#if VORN_HAVE_XCB && QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || code == 0 || code > 255) return KeyHeld::unknown;
    xcb_query_keymap_reply_t* r = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!r) return KeyHeld::unknown;
    const bool down = (r->keys[code / 8] >> (code % 8)) & 1;
    std::free(r);
    return down ? KeyHeld::yes : KeyHeld::no;
#else
    (void)code;
    return KeyHeld::unknown;
#endif
}

}  // namespace

const vorn::JogLink* CvornView::jog_link() const {
    widgets::WindowFrame* frame = widgets::frame_of(this);
    return frame && frame->machine_window() ? &frame->machine_window()->jog_link() : nullptr;
}

int CvornView::CancelMouseOperation() {
    m_input.CancelMouseOperation();
    sync_input();
    return 0;
}

void CvornView::sync_input() {
    if (m_input.m_band && !(m_drag_start == Point{})) {
        if (!m_band) m_band = new QRubberBand(QRubberBand::Rectangle, this);
        m_band->setGeometry(QRect(QPoint(m_drag_start.x, m_drag_start.y), QPoint(m_drag_end.x, m_drag_end.y)).normalized());
        m_band->show();
    } else if (m_band) {
        // Removed, not hidden: a band left from one drag never shows in the next picture.
        delete m_band;
        m_band = nullptr;
    }
    if (m_input.m_clipped && QWidget::mouseGrabber() != this) grabMouse();
    else if (!m_input.m_clipped && QWidget::mouseGrabber() == this) releaseMouse();
    if (m_input.m_cursor == vorn::ViewCursor::size_all) setCursor(Qt::SizeAllCursor);
    else unsetCursor();
}

bool CvornView::event(QEvent* ev) {
    if (ev->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Ctrl+Shift+Z is the frame's Redo, not the view's Ctrl+Z.
        const bool redo = k->key() == Qt::Key_Z && (k->modifiers() & Qt::ShiftModifier);
        if ((k->modifiers() & Qt::ControlModifier) && view_ctrl_key(k->key()) && !redo) {
            ev->accept();
            return true;
        }
    } else if (ev->type() == QEvent::WindowDeactivate) {
        m_jog_key_up.stop();
        m_jog_key_up_key = 0;
        if (m_jog_active) m_input.StopJog(jog_link());
    }
    return QWidget::event(ev);
}

void CvornView::mousePressEvent(QMouseEvent* ev) {
    const int flags = mouse_flags(ev->buttons(), ev->modifiers());
    if (ev->button() == Qt::LeftButton) m_input.OnLButtonDown(flags, client(ev->position()));
    else if (ev->button() == Qt::MiddleButton) m_input.OnMButtonDown(flags, client(ev->position()));
    sync_input();
}

void CvornView::mouseReleaseEvent(QMouseEvent* ev) {
    const int flags = mouse_flags(ev->buttons(), ev->modifiers());
    if (ev->button() == Qt::LeftButton) m_input.OnLButtonUp(flags, client(ev->position()));
    else if (ev->button() == Qt::MiddleButton) m_input.OnMButtonUp(flags, client(ev->position()));
    else if (ev->button() == Qt::RightButton) m_input.OnRButtonUp(flags, client(ev->position()));
    sync_input();
}

void CvornView::mouseDoubleClickEvent(QMouseEvent* ev) {
    if (ev->button() == Qt::LeftButton)
        m_input.OnLButtonDblClk(mouse_flags(ev->buttons(), ev->modifiers()), client(ev->position()));
    else
        QWidget::mouseDoubleClickEvent(ev);  // another button's second press is a press
}

void CvornView::mouseMoveEvent(QMouseEvent* ev) {
    m_input.OnMouseMove(mouse_flags(ev->buttons(), ev->modifiers()), client(ev->position()));
    sync_input();
    if (theEngine.m_edit_mode != 7 && !hasFocus()) setFocus(Qt::MouseFocusReason);
}

void CvornView::wheelEvent(QWheelEvent* ev) {
    // A fine-grained wheel reports parts of a notch; each whole notch is one step.
    m_wheel_rest += ev->angleDelta().y();
    const int flags = key_flags(ev->modifiers());
    while (m_wheel_rest >= kWheelNotch || m_wheel_rest <= -kWheelNotch) {
        const int notch = m_wheel_rest > 0 ? kWheelNotch : -kWheelNotch;
        m_wheel_rest -= notch;
        m_input.OnMouseWheel(flags, notch, client(ev->position()));
    }
    // The wheel asks timer 3 for its repaint; painting at once as well keeps the zoom under the hand.
    if (theEngine.m_repaint_ticks > 0) update();
    ev->accept();
}

void CvornView::keyPressEvent(QKeyEvent* ev) {
    const int key = view_key(ev->key());
    if (m_jog_key_up.isActive()) {
        if (key && key == m_jog_key_up_key) {
            // The release just before was the key repeating: the jog runs on, unsent.
            m_jog_key_up.stop();
            m_jog_key_up_key = 0;
            return;
        }
        flush_jog_key_up();
    }
    if (key == 'Z' && (ev->modifiers() & Qt::ControlModifier) && (ev->modifiers() & Qt::ShiftModifier))
        return QWidget::keyPressEvent(ev);  // Redo's key, never Undo's
    if (!key) {
        // Shift alone or with a key the view has no row for may still switch the line tools.
        if (ev->modifiers() & Qt::ShiftModifier) m_input.OnKeyDown(0, key_flags(ev->modifiers()), jog_link());
        return QWidget::keyPressEvent(ev);
    }
    m_input.OnKeyDown(key, key_flags(ev->modifiers()), jog_link());
    sync_input();
}

void CvornView::keyReleaseEvent(QKeyEvent* ev) {
    // X11 repeats a held key as release and press pairs, and Qt marks only some of them as
    // repeats: it marks a release whose press it has already read, which a loaded machine delays.
    if (ev->isAutoRepeat()) return;
    const int key = view_key(ev->key());
    if (m_jog_key_up.isActive()) flush_jog_key_up();
    if (key && m_jog_active && is_jog_key(key)) {
        // The server knows whether the key is still down; a wait for the press guessed, and a
        // press held up past the wait stopped the jog and started it again.
        const KeyHeld held = x11_key_held(ev->nativeScanCode());
        if (held == KeyHeld::yes) return;
        if (held == KeyHeld::no) {
            m_input.OnKeyUp(key, key_flags(ev->modifiers()), jog_link());
            return;
        }
        // Elsewhere, the release waits for a press of the same key before it stops the jog.
        m_jog_key_up_key = key;
        m_jog_key_up_flags = key_flags(ev->modifiers());
        m_jog_key_up.start();
        return;
    }
    if (key) m_input.OnKeyUp(key, key_flags(ev->modifiers()), jog_link());
    QWidget::keyReleaseEvent(ev);
}

void CvornView::flush_jog_key_up() {
    m_jog_key_up.stop();
    const int key = m_jog_key_up_key;
    m_jog_key_up_key = 0;
    // A stop that went out meanwhile (focus, hiding) is not sent again.
    if (key && m_jog_active) m_input.OnKeyUp(key, m_jog_key_up_flags, jog_link());
}

void CvornView::focusOutEvent(QFocusEvent* ev) {
    // The arrow's key-up goes to whatever has the focus now: the jog stops here instead.
    m_jog_key_up.stop();
    m_jog_key_up_key = 0;
    if (m_jog_active) m_input.StopJog(jog_link());
    QWidget::focusOutEvent(ev);
}

void CvornView::hideEvent(QHideEvent* ev) {
    m_jog_key_up.stop();
    m_jog_key_up_key = 0;
    if (m_jog_active) m_input.StopJog(jog_link());
    QWidget::hideEvent(ev);
}
