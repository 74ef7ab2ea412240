// The program's only top-level window: the menu bar of the menu table, the two toolbars, the
// six-pane status bar, the tray icon, the splitter layout chosen by the interface settings,
// the worker thread and the exit rules. It is also the operator the commands talk to.
#pragma once

#include <QMainWindow>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/label_server.h"
#include "app/layout.h"
#include "app/ui/status_pane.h"
#include "app/worker.h"
#include "machine/feedback.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/status.h"
#include "ui/window_frame.h"

class Cedit;
class Coperate;
class CvornDoc;
class QLabel;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QToolBar;
class QAction;
class WorkProgress;

namespace widgets {
class DrawingView;
class FlowPage;
}  // namespace widgets

class CMainFrame : public QMainWindow,
                   public vorn::Operator,
                   public vorn::StatusSink,
                   public vorn::MessageSink,
                   public widgets::WindowFrame {
    Q_OBJECT
public:
    explicit CMainFrame(CvornDoc* doc);
    ~CMainFrame() override;

    // Creation, in the order the application runs them; OnCreate answers -1 on failure.
    void PreCreateWindow();
    int OnCreate();
    int OnCreateClient();

    void LayoutPanes() override;
    // Where the application places the window's client area: the scaled rectangle, frame
    // included, kept on the screen.
    WindowRect placement() const;
    // Places the window there, and again once the window manager's frame is known.
    void place_window();
    void ApplyMenuLanguage(int reload);
    // After a language change: the menus, the machine window and both panels set their
    // captions again.
    void RecaptionPanels();
    void OnAppExit();
    void OnTrayShow();
    void OnTrayExit();
    int StopFlowRecording();
    int RefreshFlowList();
    // The right-hand panel's flow page, nullptr while there is none.
    widgets::FlowPage* flow_page() const;

    // Runs a command of the menus, toolbars and tray; false when nothing handles the id.
    bool run_command(int id);
    // True when a handler of the id is built; the menus and toolbars disable the others.
    bool command_built(int id) const;
    // The update handlers: caption, check mark and enabled state of every item of a menu.
    void update_menu(QMenu* menu);
    // The idle refresh of the toolbar buttons' check marks and enabled states, and of the title.
    void refresh_toolbars() override;
    // The caption: the current drawing's file name and the program file.
    void update_title();

    // vorn::Operator
    int ask_params(vorn::ParamDialog& d) override;
    int choose_file(vorn::FileDialog& d) override;
    void redraw() override;
    void focus_view() override;
    void reset_run_index() override;
    void flow_recording_stopped() override;
    void quit(int code) override;
    bool shift_held() override;
    void start_simulation() override;
    // ---- machine commands ----
    int run_machine_params(int board_id, int board_date) override;
    int run_register_editor() override;
    // ---- end machine commands ----
    // ---- page and view commands ----
    int ask_send_name(vorn::SendNameDialog& d) override;
    int ask_projectors(vorn::ProjectorDialog& d) override;
    // ---- end page and view commands ----
    // ---- file open ----
    void open_folder(const std::string& path) override;
    // ---- end file open ----
    // ---- file history ----
    void add_to_history(const std::string& path) override;
    // ---- end file history ----
    // ---- import text dialog ----
    int ask_text_table(vorn::TextTableDialog& d) override;
    int ask_frame(CframeDlg& d) override;
    int ask_concave(CconcaveDlg& d) override;
    // ---- end import text dialog ----
    // ---- shape dialogs ----
    int ask_arc(vorn::ArcDialog& d) override;
    int ask_line(vorn::LineDialog& d) override;
    int ask_rect(vorn::RectDialog& d) override;
    int ask_table2(vorn::Table2Dialog& d) override;
    int ask_table3(vorn::Table3Dialog& d) override;
    int ask_arrcopy(vorn::ArrcopyDialog& d) override;
    int ask_text(vorn::TextDialog& d) override;
    // ---- end shape dialogs ----
    // ---- cutting order dialogs ----
    int ask_sort(vorn::SortDialog& d) override;
    int ask_sp_order(vorn::SpOrderDialog& d) override;
    int ask_offset(vorn::OffsetDialog& d) override;
    // ---- end cutting order dialogs ----
    // ---- resize dialog ----
    int ask_resize(CresizeDlg& d) override;
    // ---- end resize dialog ----
    // ---- select tools dialog ----
    int ask_select(CselectDlg& d) override;
    // ---- end select tools dialog ----
    // ---- industry selection ----
    int ask_industry(Cindustrysel& d) override;
    // ---- end industry selection ----
    // ---- options dialog ----
    int ask_config(CconfigDlg& d) override;
    // ---- end options dialog ----
    // ---- side panel ----
    void show_current_page() override;
    // ---- end side panel ----
    // ---- options dialogs ----
    int ask_quick_config(Cconfig1Dlg& d) override;
    int ask_pen_rules(CpartspDlg& d) override;
    int ask_pen_offsets(CoffsetspDlg& d) override;
    void recaption_panels() override { RecaptionPanels(); }
    // ---- end options dialogs ----
    // widgets::WindowFrame
    CvornDoc& document() const override { return *m_doc; }
    QWidget* drawing_view() const override;
    bool work_busy() const override;
    int work_cancelled_count() const override;
    vorn::FlowListPage* flow_list() const override;
    widgets::MachinePanel* machine_window() const override { return m_machine_panel; }
    // vorn::StatusSink
    void set_pane(int pane, const std::string& text) override;
    void insert_line(int list, const std::string& text) override;
    // vorn::MessageSink: a box on the interface thread, whichever thread asks.
    int show(const std::string& text, int style) override;
    using QMainWindow::show;

    std::string m_title;
    int m_special1 = 0;
    int m_layout_ready = 0;
    int m_top_height = 0, m_bottom_height = 0;
    CvornDoc* m_doc = nullptr;
    widgets::DrawingView* m_view = nullptr;
    Cedit* m_side_panel = nullptr;
    Coperate* m_operate_panel = nullptr;
    widgets::MachinePanel* m_machine_panel = nullptr;
    QSplitter* m_splitter = nullptr;
    std::vector<QToolBar*> m_toolbar1, m_toolbar2;  // each toolbar in its separator groups
    int m_toolbar1_resource = 0, m_toolbar2_resource = 0;
    StatusPane* m_panes[6] = {};
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_tray_menu = nullptr;
    std::vector<QMenu*> m_top_menus;               // positions 0 to 10
    std::vector<std::pair<QMenu*, int>> m_submenus;  // with their entry index in the table
    std::map<int, QAction*> m_items;                 // menu items by command id
    std::multimap<int, QAction*> m_buttons;          // toolbar buttons by command id
    WorkProgress* m_work = nullptr;  // long work in the status bar
    int m_quit_posted = 0;
    int m_quit_code = -1;
    // Without a system tray a hidden window could never be shown again: closing never hides
    // it, and the tray menu's two commands are also at the end of the File menu.
    int m_tray_available = 1;
    QAction* m_file_tray_items[2] = {};  // "show window" and "exit vorn" in the File menu
    // A window that starts hidden builds its menu bar and toolbars when it is first shown: a
    // run that never shows it loads no icon, picture format or font for them. Set before
    // OnCreate.
    int m_bars_at_show = 0;
    int m_bars_built = 0;
    int m_panels_reported = 0;  // VORN_TEST_PANELS: 1 the report is due, 2 written (once)
    bool m_settling = false;    // placed again once the window manager's frame is known
    // Tests decide whether a tray exists (1 or 0); -1 asks the desktop.
    static int s_tray_override;

protected:
    void closeEvent(QCloseEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;
    void changeEvent(QEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    // VORN_TEST_PANELS: the report, once the window stands where it settles.
    void report_panels(int tries);
    // VORN_TEST_PANELS: the first menu's caption, how many toolbar icons were found, whether
    // the window has its icon and Qt's own Cancel in the interface language.
    std::string window_report_line() const;
    // VORN_TEST_PANELS, after that report: the status line's tooltip, the status bar and the
    // view, each time the status line's text changes.
    void report_status_line();

private:
    void build_menu();
    void build_accelerators();
    void add_tray_items_to_file_menu();
    void build_bars();
    void build_toolbar(const void* buttons, std::vector<QToolBar*>* bars, int w, int h);
    void relayout_check(bool on_size);
    void close_machine_link();
    void remove_tray();
    int client_height() const;

    MachinePollThread m_worker;

public:
    // ---- label-head server ----
    // A label machine's server on port 8100: 0 listening, 1 after its message.
    int StartLabelServer();
    LabelServer* label_server() const { return m_label_server.get(); }
    bool polling() const { return m_worker.running(); }  // the machine polls' thread runs

private:
    // The listening and accepted sockets' notifiers stand in for the socket window message.
    void watch_label_socket(int s);
    void OnLabelSocketReadable(int s);
    std::unique_ptr<LabelServer> m_label_server;
    std::map<int, class QSocketNotifier*> m_label_notifiers;

public:
    // ---- end label-head server ----
    // ---- feedback ----
    // Shows one feedback of head 1..4 in its pane and the head list and logs it; 1 when a
    // log-file message was shown. The view's timer calls it when a head's code changes.
    int ShowFeedback(int code, int head, int n1, int n2, int n3, int n4) override;
    FeedbackLog m_feedback_log;  // the open log file, the work counter and the counter switch
    // ---- end feedback ----

    // ---- repeated notices ----
    vorn::BoxGate m_box_gate;  // notices open or waiting in a box
    int show_box(const std::string& text, int style);
    // ---- end repeated notices ----
};

// The tray menu's captions, also used by the File menu when there is no tray.
void caption_tray_items(QAction* show_item, QAction* exit_item);
