// Where the main window stands on the screen and how its splitter shares the client area among
// the side panel, the view and the machine window, again as the window is resized or activated.
#include "app/ui/main_frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "app/layout.h"
#include "app/ui/side_panel.h"
#include "engine/engine.h"
#include "ui/machine_panel.h"

WindowRect CMainFrame::placement() const {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return main_window_rect(theEngine);
    // The rectangle is the whole window, title bar and borders included, kept inside the
    // screen's available area; the client area is what the decorations leave of it. Before the
    // window manager has decorated the window its margins are zero.
    const QRect a = s->availableGeometry();
    const WindowRect f = clamp_window_rect(main_window_rect(theEngine), {a.x(), a.y(), a.width(), a.height()});
    const QRect g = geometry(), fr = frameGeometry();
    const QMargins m(g.left() - fr.left(), g.top() - fr.top(), fr.right() - g.right(), fr.bottom() - g.bottom());
    return {f.x + m.left(), f.y + m.top(), std::max(1, f.w - m.left() - m.right()),
            std::max(1, f.h - m.top() - m.bottom())};
}

void CMainFrame::place_window() {
    const WindowRect r = placement();
    setGeometry(r.x, r.y, r.w, r.h);
    if (!isVisible()) return;
    // The window manager adds its frame after the window is mapped and reports its size
    // later still: the window is placed again once the frame is known.
    auto* settle = new QTimer(this);
    settle->setInterval(50);
    auto tries = std::make_shared<int>(0);
    m_settling = true;
    connect(settle, &QTimer::timeout, this, [this, settle, tries] {
        const bool framed = frameGeometry() != geometry();
        if (framed) {
            const WindowRect p = placement();
            if (QRect(p.x, p.y, p.w, p.h) != geometry()) setGeometry(p.x, p.y, p.w, p.h);
        }
        // A loaded machine's window manager may frame it seconds late: half a minute of ticks.
        if (framed || ++*tries >= 600) {
            settle->deleteLater();
            m_settling = false;
        }
    });
    settle->start();
}

int CMainFrame::client_height() const {
    int h = height();
    if (menuWidget() && menuWidget()->isVisible()) h -= menuWidget()->sizeHint().height();
    return h;
}

void CMainFrame::LayoutPanes() {
    if (!m_layout_ready || !m_splitter) return;
    Cengine& e = theEngine;
    const int handles = m_splitter->handleWidth() * (m_splitter->count() - 1);
    if (e.m_layout_vertical) {
        int w = vertical_view_width(e, width());
        m_splitter->setSizes({w, std::max(5, m_splitter->width() - handles - w)});
        return;
    }
    bool machine = m_machine_panel != nullptr;
    PaneHeights p = pane_heights(e, client_height(), !m_toolbar1.empty(), !m_toolbar2.empty(), machine);
    m_top_height = p.top;
    m_bottom_height = p.bottom;
    // The view takes what the side panel and the machine window leave of the client area as
    // it really is; the toolbars here may take several rows.
    int rest = m_splitter->height() - handles - p.top - (machine ? p.bottom : 0);
    if (machine) {
        // A low screen (768 px under a title bar, menu and two toolbar rows) would leave the view
        // less than half its height: the machine window's rows, which need less than the
        // scale's height to show their captions, give up the difference.
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        const int half = s ? s->geometry().height() / 2 : 0;
        const int bottom = machine_window_height(p.bottom, m_machine_panel->minimumSizeHint().height(), rest, half);
        rest += p.bottom - bottom;
        p.bottom = m_bottom_height = bottom;
    }
    int middle = std::max(20, rest);
    if (machine) m_splitter->setSizes({p.top, middle, p.bottom});
    else m_splitter->setSizes({p.top, middle});
}

void CMainFrame::relayout_check(bool on_size) {
    Cengine& e = theEngine;
    if (e.m_layout_vertical) {
        if (on_size) LayoutPanes();
        return;
    }
    if (m_machine_panel) {
        LayoutPanes();
        return;
    }
    if (!m_side_panel) return;
    int h = m_side_panel->height();
    if (h < m_top_height - 5 || h > 2 * m_top_height) LayoutPanes();
}

void CMainFrame::resizeEvent(QResizeEvent* ev) {
    QMainWindow::resizeEvent(ev);
    relayout_check(true);
}

void CMainFrame::changeEvent(QEvent* ev) {
    QMainWindow::changeEvent(ev);
    if (ev->type() == QEvent::ActivationChange && isActiveWindow()) relayout_check(false);
}
