// The machine window as the frame and the view know it: made through the window makers,
// captioned with the language, and asked for the single-page continuous run and the jog the
// view's keys drive.
#pragma once

#include <QWidget>

namespace vorn {
struct JogLink;
}

namespace widgets {

class MachinePanel : public QWidget {
public:
    using QWidget::QWidget;

    // Captions and enabling for the language and move step of the moment. Returns 0.
    virtual int UpdateCaptions() = 0;
    virtual void OnInitialUpdate() = 0;
    virtual void OnOnePageContinue() = 0;
    // What the view's keyboard jog uses: this window's speed and head, set zero and fast/slow.
    virtual const vorn::JogLink& jog_link() = 0;
};

}  // namespace widgets
