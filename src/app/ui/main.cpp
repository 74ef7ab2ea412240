// Entry point. Until the main window exists the program reports that it is not yet runnable.
#include <cstdio>

#include "engine/engine.h"

int main() {
    std::printf("vorn: program folder %s\n", theEngine.m_exe_dir.c_str());
    std::printf("vorn: the operator window is not built yet; run the tests to exercise the core.\n");
    return 0;
}
