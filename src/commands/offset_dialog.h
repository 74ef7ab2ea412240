// The offset dialog of the copy-and-offset and offset in/out commands: the caller presets
// every field (captions and title included), runs DoModal and reads them back on OK.
#pragma once

#include "commands/params.h"
#include "platform/operator.h"

class CoffsetDlg : public vorn::OffsetDialog {
public:
    int DoModal();  // fixed captions and lists in the current language first
};
