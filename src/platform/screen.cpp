/*
 * Holds one process-wide DPI value; non-positive settings leave it unchanged.
 */
#include "platform/screen.h"

#include <atomic>

namespace vorn {
namespace {
std::atomic<int> g_dpi{96};
}

int screen_dpi() { return g_dpi.load(); }

void set_screen_dpi(int dpi) {
    if (dpi > 0) g_dpi.store(dpi);
}

}  // namespace vorn
