// The windows the frame and its panels hold but may not include: each is made by the maker
// set where the program is put together (program/ui/windows.cpp), before a window opens.
#pragma once

#include <functional>

class CeditPage;
class CvornDoc;

namespace widgets {

class DrawingView;
class FlowPage;
class MachinePanel;
class WindowFrame;

struct WindowMakers {
    std::function<DrawingView*(CvornDoc*)> view;
    std::function<MachinePanel*(WindowFrame*)> machine_window;
    // The right-hand panel's flow tab and the side panel's custom tab.
    std::function<FlowPage*(WindowFrame*)> flow_page;
    std::function<CeditPage*(WindowFrame*)> custom_page;
};

// The program's makers.
WindowMakers& window_makers();

}  // namespace widgets
