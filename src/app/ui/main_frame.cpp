// The main window's life: it is made (status panes, tray icon, the splitter and its panels, the
// worker), shown, closed or hidden to the tray, and ended. The menus and keys are in
// main_frame_menus.cpp, the toolbars in main_frame_toolbars.cpp, the panes' sizes in
// main_frame_layout.cpp, the answers to the commands in main_frame_operator.cpp and the
// label-head server's sockets in main_frame_label.cpp.
#include "app/ui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/layout.h"
#include "app/ui/operate_panel.h"
#include "app/ui/side_panel.h"
#include "app/ui/work_progress.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/link.h"
#include "ui/drawing_view.h"
#include "ui/machine_panel.h"
#include "ui/window_makers.h"

void caption_tray_items(QAction* show_item, QAction* exit_item) {
    bool zh = theEngine.m_language <= 1;
    show_item->setText(zh ? "显示 vorn窗口" : "show window");
    exit_item->setText(zh ? "exit 退出  vorn" : "exit  vorn");
}

namespace {

QIcon tray_icon() {
    QPixmap pm(32, 32);
    pm.fill(QColor(0, 110, 110));
    QPainter p(&pm);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(22);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, "v");
    return QIcon(pm);
}

}  // namespace

int CMainFrame::s_tray_override = -1;

CMainFrame::CMainFrame(CvornDoc* doc) : m_doc(doc) {
    setObjectName("CMainFrame");
    // Status lines may come from the worker thread; they are applied on this thread.
    qRegisterMetaType<std::string>("std::string");
}

CMainFrame::~CMainFrame() {
    // A notice box still open reports its closing to m_box_gate, which must still be there: the
    // boxes go now, not with the window's children after the members.
    std::vector<QPointer<QMessageBox>> boxes;
    for (QMessageBox* b : findChildren<QMessageBox*>()) boxes.emplace_back(b);
    for (const QPointer<QMessageBox>& b : boxes) delete b.data();  // a box parented to another goes with it
    m_worker.stop();
    // The notifiers go before the sockets they watch are closed.
    for (auto& [s, n] : m_label_notifiers) delete n;
    m_label_notifiers.clear();
    m_label_server.reset();
    remove_tray();
    if (vorn::the_operator() == this) vorn::set_operator(nullptr);
    vorn::set_status_sink(nullptr);
}

void CMainFrame::PreCreateWindow() {
    // The program file as it really is: the folder of the settings is not where it runs from.
    m_title = QCoreApplication::applicationFilePath().toStdString() + " version 2025-12-21";
    m_special1 = theEngine.m_special_mode == kSpecialTouchLog ? 1 : 0;
}

int CMainFrame::OnCreate() {
    Cengine& e = theEngine;
    m_tray_available = s_tray_override >= 0 ? s_tray_override : QSystemTrayIcon::isSystemTrayAvailable();
    build_accelerators();
    int widths[6];
    status_pane_widths(e.m_beams, widths);
    for (int i = 0; i < 6; ++i) {
        m_panes[i] = new StatusPane(this);
        m_panes[i]->setObjectName(QString("pane%1").arg(i));
        if (i == 1) {
            // The status line stretches over what the head panes leave (320 px and more at
            // the window's own size); on a narrower window it gives way, not the head panes.
            m_panes[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            m_panes[i]->setFrameStyle(QFrame::NoFrame);
        } else {
            m_panes[i]->setFixedWidth(widths[i]);
            m_panes[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        }
    }
    m_panes[0]->setEnabled(false);
    m_work = new WorkProgress(this);
    if (!m_bars_at_show) build_bars();

    // Without a tray the icon is never seen: a hidden run then draws no text and loads no font.
    m_tray = new QSystemTrayIcon(m_tray_available ? tray_icon() : QIcon(), this);
    m_tray->setToolTip("vorn");
    m_tray_menu = new QMenu(this);
    QAction* show_item = m_tray_menu->addAction("");
    m_tray_menu->addSeparator();
    QAction* exit_item = m_tray_menu->addAction("");
    connect(show_item, &QAction::triggered, this, [this] { OnTrayShow(); });
    connect(exit_item, &QAction::triggered, this, [this] { OnTrayExit(); });
    // The tray menu takes the language of the moment it opens.
    connect(m_tray_menu, &QMenu::aboutToShow, this, [show_item, exit_item] { caption_tray_items(show_item, exit_item); });
    emit m_tray_menu->aboutToShow();
    m_tray->setContextMenu(m_tray_menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick) OnTrayShow();
    });
    if (m_tray_available) m_tray->show();

    // The toolbars' idle refresh of check marks and enabled states.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &CMainFrame::refresh_toolbars);
    idle->start(250);
    refresh_toolbars();
    return 0;
}

int CMainFrame::OnCreateClient() {
    Cengine& e = theEngine;
    m_view = widgets::window_makers().view(m_doc);
    if (e.m_layout_vertical) {
        m_splitter = new QSplitter(Qt::Horizontal, this);
        m_operate_panel = new Coperate(this);
        m_splitter->addWidget(m_view);
        m_splitter->addWidget(m_operate_panel);
        m_operate_panel->OnInitialUpdate();
    } else {
        m_splitter = new QSplitter(Qt::Vertical, this);
        m_side_panel = new Cedit(this);
        m_splitter->addWidget(m_side_panel);
        m_side_panel->OnInitialUpdate();
        m_splitter->addWidget(m_view);
        if (e.m_show_machine_window) {
            m_machine_panel = widgets::window_makers().machine_window(this);
            m_splitter->addWidget(m_machine_panel);
            m_machine_panel->OnInitialUpdate();
        }
    }
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);
    // The keys are the view's from the start: otherwise the window's first key went to the first
    // panel control that takes keys (the side panel's tabs), and a jog key did nothing.
    m_view->setFocus();
    m_layout_ready = 1;
    LayoutPanes();
    m_worker.start(theEngine, program_worker_calls());
    // The window opens whether or not the server could listen.
    if (e.m_special_mode == kSpecialLabelMachine) StartLabelServer();
    return 1;
}

void CMainFrame::showEvent(QShowEvent* ev) {
    if (!m_bars_built) {
        build_bars();
        if (m_work && m_work->busy()) m_work->set_enabled_controls(false);
        refresh_toolbars();
        LayoutPanes();
    }
    QMainWindow::showEvent(ev);
    // The test-only panel report, once the window has been placed where it settles.
    if (std::getenv("VORN_TEST_PANELS") && !m_panels_reported) {
        m_panels_reported = 1;
        QTimer::singleShot(3000, this, [this] { report_panels(0); });
    }
}

void CMainFrame::report_panels(int tries) {
    // A loaded machine frames the window late: the report waits for the placing (two minutes
    // at most), not for a fixed time alone.
    if (m_settling && tries < 600) {
        QTimer::singleShot(200, this, [this, tries] { report_panels(tries + 1); });
        return;
    }
    // The view and the status bar come last: a test waits for the view's line.
    for (QWidget* p : {static_cast<QWidget*>(m_side_panel), static_cast<QWidget*>(m_operate_panel),
                       static_cast<QWidget*>(m_machine_panel), static_cast<QWidget*>(statusBar()),
                       static_cast<QWidget*>(m_view)}) {
        // The machine window's buttons first, so that a test that has the view's line can
        // click them.
        if (p && p == m_machine_panel)
            for (const QPushButton* b : p->findChildren<QPushButton*>())
                std::fprintf(stderr, "%s\n", control_report_line(b).c_str());
        if (p && p == m_view) {
            if (theEngine.m_fit_view) m_view->repaint();  // the fit a resize asked for, as shown
            std::fprintf(stderr, "%s\n", work_area_report_line().c_str());
        }
        if (p) std::fprintf(stderr, "%s\n", panel_report_line(p).c_str());
    }
    // The side panel's tab bar, for a test to turn its pages (each page is reported as it shows).
    if (m_side_panel && m_side_panel->tabs())
        std::fprintf(stderr, "%s\n", control_report_line(m_side_panel->tabs()).c_str());
    std::fprintf(stderr, "%s\n", window_report_line().c_str());
    std::fflush(stderr);
    m_panels_reported = 2;
}

void CMainFrame::report_status_line() {
    // Once the new text is laid out: the status bar has asked the window for its height, and
    // the view has taken what is left.
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(0, this, [this] {
            // A line each: the text shown, then its tooltip, with their line breaks as "\n".
            auto one_line = [](QString t) { return t.replace('\n', "\\n").toStdString(); };
            std::fprintf(stderr, "vorn statustext %s\n", one_line(m_panes[1]->text()).c_str());
            std::fprintf(stderr, "vorn statustip %s\n", one_line(m_panes[1]->toolTip()).c_str());
            std::fprintf(stderr, "%s\n", panel_report_line(statusBar()).c_str());
            if (m_view) std::fprintf(stderr, "%s\n", panel_report_line(m_view).c_str());
            std::fflush(stderr);
        });
    });
}

void CMainFrame::close_machine_link() {
    // The polls end first: one after the link was let go would connect again (a label job
    // leaves them on) and report the machine's refusal as the program ends.
    m_worker.stop();
    if (theEngine.m_sock_connected) theEngine.close_machine_link(kLinkClosePauseMs);
}

void CMainFrame::remove_tray() {
    if (m_tray) m_tray->hide();
}

void CMainFrame::closeEvent(QCloseEvent* ev) {
    Cengine& e = theEngine;
    if (m_work && m_work->busy()) {
        ev->ignore();
        return;
    }
    if (e.m_instance_mode != 0) {
        close_machine_link();
        remove_tray();
        ev->accept();
        quit(0);
        return;
    }
    ev->ignore();
    // Without a tray a hidden window could never be shown again: mode 0 always asks, and No
    // keeps the window where it is. The question then promises no hiding.
    if (e.m_ask_on_exit || !m_tray_available) {
        const char* text = e.m_language >= 2 ? "exit or not"
                           : m_tray_available ? "是否要退出软件,\n\n是 = 退出  ,  否 = 隐藏"
                                              : "是否要退出软件";
        if (vorn::message_box(text, vorn::kMsgYesNo) == vorn::kAnswerYes) {
            close_machine_link();
            remove_tray();
            quit(0);
            return;
        }
        if (!m_tray_available) return;
    }
    hide();
}

void CMainFrame::OnAppExit() {
    if (m_doc) m_doc->SetModifiedFlag(0);
    close();
}

void CMainFrame::OnTrayShow() {
    showNormal();
    raise();
    activateWindow();
}

void CMainFrame::OnTrayExit() {
    close_machine_link();
    remove_tray();
    quit(0);
}

void CMainFrame::quit(int code) {
    // As a posted quit message: the program ends when the event loop takes it.
    m_quit_posted = 1;
    m_quit_code = code;
    // Before the event loop runs (a start the view refused) there is no loop to leave: a
    // posted exit would only close the first box shown, and the loop would then start afresh.
    // The start-up ends by itself when it sees the request.
    if (QThread::currentThread()->loopLevel() > 0)
        QTimer::singleShot(0, qApp, [code] { QCoreApplication::exit(code); });
}
