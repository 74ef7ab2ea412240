// An upper file may include its floor and those below, not a window.
#include "app/lang.h"
#include "engine/engine.h"
#include "view/vorn_view.h"
