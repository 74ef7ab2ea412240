// The drawing view as the frame and the application know it: made through the window makers,
// started once the frame stands, and asked for the run index, the simulation and the
// unattended job whose status the program ends with.
#pragma once

#include <QWidget>

#include <string>

class JobConductor;
struct StartSwitches;

namespace widgets {

class DrawingView : public QWidget {
public:
    using QWidget::QWidget;

    // frame_title is the main frame's title; start_file the application's start file.
    virtual void OnInitialUpdate(const std::string& frame_title, const std::string& start_file) = 0;
    virtual int ResetRunIndex() = 0;
    virtual int StartSimulation() = 0;
    virtual const JobConductor& job() const = 0;

    StartSwitches* m_switches = nullptr;  // the application's start-up switches
};

}  // namespace widgets
