// The program's one set of window makers.
#include "ui/window_makers.h"

namespace widgets {

WindowMakers& window_makers() {
    static WindowMakers makers;
    return makers;
}

}  // namespace widgets
