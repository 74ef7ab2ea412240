// The application object: it reads the command-line switches, creates the document, the main
// frame and the view, places and shows the window, and keeps the start-up switches that the
// view consumes. It owns no drawing data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"

#include "platform/message.h"
#include "platform/status.h"

class CMainFrame;
class CvornDoc;

class CvornApp : public StartSwitches {
public:
    CvornApp();
    ~CvornApp();

    // args: the arguments after the program name. Nonzero to run the event loop.
    int InitInstance(const std::vector<std::string>& args);
    int ExitInstance();
    void OnSendToSeveral();

    std::unique_ptr<CvornDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    // Without a display, and in an unattended run, the status lines also go to standard error.
    bool m_headless = false;
    std::unique_ptr<vorn::StderrStatus> m_lines;
    // An unattended run's messages, from its first on: output lines, never a box that waits;
    // the sink it replaced comes back when the run's application object goes.
    vorn::UnattendedSink m_unattended_messages;
    vorn::MessageSink* m_sink_before = nullptr;
    // The exit status of a start that ended before the window existed.
    int m_start_status = 0;
};

extern CvornApp* theApp;

// Loads Qt's own translations for the interface language (the setting `language`), replacing
// those loaded before.
void load_qt_translations(int language);

// Messages raised before the window existed (the engine is built first): headless they are
// written to standard error, else shown through the message sink now installed.
void deliver_queued_messages(bool headless);
