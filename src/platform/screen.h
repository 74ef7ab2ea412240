// The screen's horizontal logical resolution, which the interface scale is derived from. The
// engine reads its settings before any window exists, so the windows hand the value over once
// they know the screen; until then (and headless) it is 96, an unscaled screen.
#pragma once

namespace vorn {

int screen_dpi();
void set_screen_dpi(int dpi);

}  // namespace vorn
