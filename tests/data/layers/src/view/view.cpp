// A window may not reach up to where the program is put together.
#include "ui/drawing_view.h"
#include "program/ui/windows.h"
