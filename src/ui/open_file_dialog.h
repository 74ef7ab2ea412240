// The window's file prompt: a Qt file dialog object rather than the desktop's native one,
// which reports no change of selection, so an open dialog can preview each selected file.
#pragma once

#include "platform/operator.h"

class QWidget;

// Shows the prompt modally; 1 with d.chosen filled on OK, 0 on Cancel.
int run_file_dialog(QWidget* parent, vorn::FileDialog& d);
