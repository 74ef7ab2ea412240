// A settings window still reaches the view once (a listed exception); a second include is one
// too many.
#include "settings/ui/form.h"
#include "view/vorn_view.h"
#include "view/open_kind.h"
