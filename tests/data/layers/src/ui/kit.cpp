// The window kit stands below every window: a seam the frame implements, not the frame itself.
#include "ui/window_frame.h"
#include "app/ui/main_frame.h"
