// The two small dialogs of the Page and View commands: the file-name string sent to the
// machine and the projector zones. Like the parameter prompts, the caller fills the members,
// runs DoModal and reads them back; the operator interface shows them.
#pragma once

#include "commands/params.h"
#include "platform/operator.h"

class CsendstrDlg : public vorn::SendNameDialog {
public:
    CsendstrDlg();
    // Fills the list in the current language; a change of its choice is stored in the engine
    // at once (it holds even after Cancel) and shows the name that mode sends.
    int DoModal();
};

class CprojDlg : public vorn::ProjectorDialog {
public:
    int DoModal();  // captions in the current language first
};
