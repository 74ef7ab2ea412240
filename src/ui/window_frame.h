// The main window as the windows inside it know it: the view, the panels' pages and the
// machine window reach the frame through this seam, which the frame implements, so none of
// them includes the frame's headers.
#pragma once

#include <QWidget>

class CvornDoc;

namespace vorn {
class FlowListPage;
}

namespace widgets {

class MachinePanel;

class WindowFrame {
public:
    virtual CvornDoc& document() const = 0;
    // The drawing view, where keys typed on a panel go on to; nullptr before it is made.
    virtual QWidget* drawing_view() const = 0;
    virtual void focus_view() = 0;
    virtual void redraw() = 0;
    virtual void LayoutPanes() = 0;
    virtual void refresh_toolbars() = 0;
    // Long work runs in the status bar: a button's command waits until it has ended.
    virtual bool work_busy() const = 0;
    // How many of the dropped files the operator cancelled in that long work.
    virtual int work_cancelled_count() const = 0;
    // The right-hand panel's flow list, nullptr while there is none.
    virtual vorn::FlowListPage* flow_list() const = 0;
    // Shows one feedback of head 1..4 in its pane and the head list, and logs it.
    virtual int ShowFeedback(int code, int head, int n1, int n2, int n3, int n4) = 0;
    // The machine window below the view, nullptr while the layout shows none.
    virtual MachinePanel* machine_window() const = 0;

protected:
    ~WindowFrame() = default;
};

// The frame around w, nullptr when w stands in no main window (a view shown on its own).
inline WindowFrame* frame_of(const QWidget* w) { return dynamic_cast<WindowFrame*>(w->window()); }

}  // namespace widgets
