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
};
