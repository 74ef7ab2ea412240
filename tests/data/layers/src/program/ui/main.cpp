// Where the program is put together: it may include every window.
#include "app/ui/main_frame.h"
#include "settings/ui/machine_window.h"
#include "view/vorn_view.h"
