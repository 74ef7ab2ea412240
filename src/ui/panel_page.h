// The page pattern every tab page of the side and right-hand panels follows, whichever window
// folder the page belongs to, and the placing of controls in dialog units they share.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

#include "commands/add_op.h"

class CvornDoc;

namespace widgets {
class WindowFrame;
}

// One control placed by its rectangle in dialog units: the panels keep the original layout,
// scaled, and widen a button whose caption would not read whole, pushing its neighbours on.
struct DluControl {
    QWidget* w;
    int x, y, cx, cy;
};
void place_controls(QWidget* parent, const std::vector<DluControl>& controls);
// A panel's or page's own background colour.
void set_background(QWidget* w, QColor c);
// True when the caption of a button or label reads whole at its present width and height.
bool caption_fits(const QWidget* w);

// Each page has its own background, the caption routine run when it is made and at each
// activation, and the member values moved into the controls at every activation but the
// first. Edits react to the operator's typing only (textEdited, activated), so a value the
// program writes raises no change.
class CeditPage : public QWidget {
    Q_OBJECT
public:
    // name is the page's class name ("Cedit1" to "Cedit10"), which the tests and the panel
    // report read.
    CeditPage(widgets::WindowFrame* frame, const char* name, QColor background);

    // The panel shows the page.
    void OnSetActive();
    // Captions for the current language.
    virtual void UpdateCaptions() {}
    // The member values into the controls.
    virtual void UpdateControls() {}
    // The page's controls in dialog units; the panel places them once it knows its size.
    virtual std::vector<DluControl> controls() { return {}; }
    // After a button's command: keys go to the view again.
    void focus_view() const;

protected:
    CvornDoc& doc() const;
    void resizeEvent(QResizeEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

    widgets::WindowFrame* m_frame;

private:
    bool m_first_active = true;
};

namespace widgets {

// The right-hand panel's flow tab as the frame knows it: a list of the main flow that refills,
// and whose recording switch the frame turns off.
class FlowPage : public CeditPage, public vorn::FlowListPage {
public:
    using CeditPage::CeditPage;
    // Recording stopped elsewhere (a recorded command).
    virtual void StopRecording() = 0;
};

}  // namespace widgets

// The number typed into an edit of a page, as the framework's exchange reads it: true with
// *out set when the whole text is a number from lo to hi. Text that is no number, or a number
// outside the range, shows its message and leaves *out as it was.
bool typed_number(const QString& text, double lo, double hi, double* out);
// The same for whole-number edits: text that is not an int is refused with the range message.
bool typed_int(const QString& text, int lo, int hi, int* out);
