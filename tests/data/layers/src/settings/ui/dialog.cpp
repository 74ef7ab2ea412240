// A settings window includes its own room and the kit, never another window.
#include "settings/ui/form.h"
#include "ui/panel_page.h"
#include "view/vorn_view.h"
#include "view/open_kind.h"
