#include "app/ui/vorn_app.h"

#include <cstdio>

#include "app/layout.h"
#include "app/menu_table.h"
#include "app/ui/main_frame.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/status.h"
#include "platform/text.h"
#include "ui/drawing_view.h"

CvornApp* theApp = nullptr;

void send_to_several_command() {
    if (theApp) theApp->OnSendToSeveral();
}

void deliver_queued_messages(bool headless) {
    for (auto& [text, style] : vorn::take_queued_messages()) {
        if (headless) vorn::message_to_stderr(text);
        else vorn::message_box(text, style);
    }
}

CvornApp::CvornApp() { theApp = this; }

CvornApp::~CvornApp() {
    // An unattended run's sink goes with the run.
    vorn::MessageSink* sink = vorn::set_message_sink(m_sink_before);
    if (sink != &m_unattended_messages) vorn::set_message_sink(sink);
    m_frame.reset();
    m_doc.reset();
    if (theApp == this) theApp = nullptr;
}

int CvornApp::InitInstance(const std::vector<std::string>& args) {
    static_cast<StartSwitches&>(*this) = parse_command_line(args);
    // Nobody answers an unattended run's boxes, display or not: from here on they are lines.
    if (unattended()) m_sink_before = vorn::set_message_sink(&m_unattended_messages);

    load_qt_translations(theEngine.m_language);
    m_doc = std::make_unique<CvornDoc>();
    for (const std::string& a : m_ignored)
        std::fputs(vorn::own_format(vorn::Own::argument_ignored, vorn::printable(a).c_str()).c_str(), stderr);
    // Only instance mode 2 quits after the job; elsewhere the run goes on watching, and a
    // script waiting for it to end must learn that before it waits, and that a file that
    // cannot be read still ends the run.
    if (m_quit_after_job && theEngine.m_instance_mode != 2)
        std::fprintf(stderr, "vorn: %s%s\n", vorn::own_text(vorn::Own::quit_needs_mode_2).c_str(),
                     m_start_file.empty() ? "" : vorn::own_text(vorn::Own::quit_unless_unreadable).c_str());
    if (!m_start_file.empty()) {
        // As the framework's Open: a start file that cannot be read ends the start-up, and
        // the caller learns which file and why.
        const bool zh = theEngine.m_language <= 1;
        const std::string why = start_file_refusal(m_start_file, zh);
        if (!why.empty()) {
            vorn::message_box((zh ? "打开文件失败 " : "Failed to open document ") + m_start_file + ": " + why,
                              vorn::kMsgWarning);
            m_start_status = kExitUnreadable;
            return 0;
        }
    }
    m_doc->OnNewDocument();
    if (!m_start_file.empty()) m_doc->SetTitle(m_start_file);

    m_frame = std::make_unique<CMainFrame>(m_doc.get());
    m_frame->PreCreateWindow();
    m_frame->m_bars_at_show = m_start_hidden;
    if (m_frame->OnCreate() != 0) {
        m_start_status = kExitSendFailed;
        return 0;
    }
    m_frame->OnCreateClient();
    vorn::set_operator(m_frame.get());
    if (m_headless || unattended()) m_lines = std::make_unique<vorn::StderrStatus>(m_frame.get());
    vorn::set_status_sink(m_lines ? static_cast<vorn::StatusSink*>(m_lines.get()) : m_frame.get());
    m_frame->m_view->m_switches = this;
    m_frame->m_view->OnInitialUpdate(m_frame->m_title, m_start_file);
    m_frame->update_title();

    m_frame->place_window();
    if (m_start_hidden) m_frame->hide();
    else m_frame->show();
    if (m_frame->isVisible()) m_frame->place_window();
    m_frame->LayoutPanes();
    theEngine.m_fit_view = 1;  // the first paint shows the whole work area
    return 1;
}

int CvornApp::ExitInstance() {
    vorn::set_status_sink(nullptr);
    m_frame.reset();
    return 0;
}

void CvornApp::OnSendToSeveral() {
    Cengine& e = theEngine;
    if (e.m_param_prompt) {
        if (e.m_several_first_ip == 0) e.m_several_first_ip = e.m_machine_ip[3];
        const bool en = e.m_language >= 2;
        Cpar2 d;
        // The frame runs this command, not the document: its prompt takes the menu's caption here.
        d.title = menu_command_name(e, 57664);
        d.values[0] = e.m_several_first_ip;
        d.values[1] = e.m_several_count;
        d.checks[0] = e.m_several_pick_from_list;
        d.value_captions[0] = en ? "first machine ip" : "第一台机器ip";
        d.value_captions[1] = en ? "machine count" : "连续递增IP的机器有几台";
        d.check_captions[0] = en ? "select" : "发送的时候用下拉框选IP";
        if (d.DoModal() != IDOK) {
            if (vorn::the_operator()) vorn::the_operator()->focus_view();
            return;
        }
        e.m_several_pick_from_list = d.checks[0];
        if (d.values[0] != e.m_several_first_ip || d.values[1] != e.m_several_count) {
            e.m_several_first_ip = static_cast<int>(d.values[0] + 0.1);
            e.m_several_count = static_cast<int>(d.values[1] + 0.1);
        }
    }
    e.m_send_to_several = !e.m_send_to_several;
    if (e.m_several_first_ip + e.m_several_count > 255) {
        e.message(vorn::c_format("%d+%d>=255", e.m_several_first_ip, e.m_several_count).c_str(),
                  vorn::c_format("IP地址不能超过254,%d+%d>=255", e.m_several_first_ip, e.m_several_count).c_str());
        e.m_send_to_several = 0;
    }
    e.save_params(0);
}
