// The window's save prompt: a Qt file dialog object offering the default name, adding the
// default suffix to a name typed without one, and asking before replacing a file unless told not.
#pragma once

#include "platform/operator.h"

class QWidget;

// Shows the prompt modally; 1 with d.chosen holding the full path on OK, 0 on Cancel.
int run_save_dialog(QWidget* parent, vorn::FileDialog& d);
