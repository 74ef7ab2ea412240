// Puts the windows together: each window folder's dialog prompts into the program's table,
// and the makers of the windows the frame and its panels hold but cannot include. Run once
// before the first window opens.
#pragma once

void put_windows_together();
