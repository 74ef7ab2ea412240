// The shape and placement dialogs: the caller presets the members, runs DoModal and reads
// them back after IDOK. Each sets its own captions from the language setting first, as the
// window would when it opens; the operator interface shows it.
#pragma once

#include "commands/params.h"
#include "platform/operator.h"

class CarcDlg : public vorn::ArcDialog {
public:
    int DoModal();
};

class ClineDlg : public vorn::LineDialog {
public:
    int DoModal();
};

class CrectDlg : public vorn::RectDialog {
public:
    int DoModal();
};

class Ctable2 : public vorn::Table2Dialog {
public:
    int DoModal();
};

class Ctable3 : public vorn::Table3Dialog {
public:
    int DoModal();
};

class CarrcopyDlg : public vorn::ArrcopyDialog {
public:
    int DoModal();
};

class CtextDlg : public vorn::TextDialog {
public:
    int DoModal();
    // Shows the engine's text memory; an empty text first gets a sample in the interface's
    // language.
    void preset();
    // Takes a confirmed dialog back into the engine's text memory. A font loaded under a changed
    // choice is cleared, so the new choice is loaded at its next use. True when the settings
    // file must be saved: the height, the angle or a font choice changed.
    bool take() const;
};
