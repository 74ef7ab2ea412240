#include "app/ui/main_frame.h"
#include "app/ui/prompt_title.h"
#include "flows/ui/flow_page.h"
#include "commands/ui/form_widgets.h"

#include <QSocketNotifier>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <QToolBar>

#include "app/layout.h"
#include "app/menu_table.h"
#include "app/toolbar_table.h"
#include "app/ui/history_pages.h"
#include "app/ui/message_box.h"
#include "app/ui/operate_panel.h"
#include "app/ui/side_panel.h"
#include "app/ui/vorn_app.h"
#include "app/ui/work_progress.h"
#include "commands/ui/param_form.h"
#include "commands/ui/save_file_dialog.h"
#include "commands/vorn_doc.h"
#include "engine/paint.h"
#include "engine/engine.h"
#include "machine/link.h"
#include "settings/ui/machine_window.h"
#include "import/ui/open_file_dialog.h"
#include "view/vorn_view.h"

namespace {

using widgets::qs;

// Keys a desktop program has that the menu's captions do not name: Redo by the desktop's own
// keys and Ctrl+Y, Ctrl+Q to end the program as the tray's "exit vorn" does.
struct ExtraKey {
    int id;
    const char* shown;  // in the menu item's caption
    QList<QKeySequence> keys;
};
const std::vector<ExtraKey>& extra_keys() {
    static const std::vector<ExtraKey> keys = [] {
        QList<QKeySequence> redo = QKeySequence::keyBindings(QKeySequence::Redo);
        for (const QKeySequence& k : {QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")})
            if (!redo.contains(k)) redo << k;
        return std::vector<ExtraKey>{{57644, "Ctrl+Y", redo}, {32923, "Ctrl+Q", {QKeySequence("Ctrl+Q")}}};
    }();
    return keys;
}

// The extra key a menu item's caption shows, when its caption names none.
std::string shown_extra_key(int id) {
    for (const ExtraKey& k : extra_keys())
        if (k.id == id) return k.shown;
    return "";
}

// Commands the frame and the application handle themselves.
bool frame_command(int id) { return id == 57665 || id == 57664 || id == 32921 || id == 32923; }

// The tray menu's captions, also used by the File menu when there is no tray.
void caption_tray_items(QAction* show_item, QAction* exit_item) {
    bool zh = theEngine.m_language <= 1;
    show_item->setText(zh ? "显示 vorn窗口" : "show window");
    exit_item->setText(zh ? "exit 退出  vorn" : "exit  vorn");
}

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

// The application's own command (Info > "is send several"); defined with the application.
void send_to_several_command();

// vorn's own toolbar icons live in the static library's resources.
static void init_toolbar_icons() { Q_INIT_RESOURCE(toolbar_icons); }

namespace {

// Icons by their freedesktop names, from the desktop's theme. Offscreen and on a bare X server
// no theme is named, and the system's icon folder may not be searched: breeze is taken then,
// and for the names the desktop's own theme lacks.
void use_icon_theme() {
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains("/usr/share/icons")) QIcon::setThemeSearchPaths(paths << "/usr/share/icons");
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") QIcon::setThemeName("breeze");
    QIcon::setFallbackThemeName("breeze");
}

// A pen button: a swatch of its pen's colour with the pen number on it.
QIcon pen_swatch(int pen, QSize size) {
    const QColor c = vorn::to_qcolor(theEngine.pen_color(pen, 0));
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 3, 3);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(size.height() * 3 / 5);
    p.setFont(f);
    p.setPen(0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() > 140 ? Qt::black : Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QString::number(pen));
    return QIcon(pm);
}

QIcon button_icon(int id, QSize size) {
    if (int pen = toolbar_pen(id); pen >= 0) return pen_swatch(pen, size);
    const QString name = qs(toolbar_icon(id));
    if (name.startsWith(':')) return QIcon(name);
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

}  // namespace

int CMainFrame::s_tray_override = -1;

CMainFrame::CMainFrame(CvornDoc* doc) : m_doc(doc) {
    setObjectName("CMainFrame");
    // Status lines may come from the worker thread; they are applied on this thread.
    qRegisterMetaType<std::string>("std::string");
}

CMainFrame::~CMainFrame() {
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
        m_panes[i] = new QLabel(this);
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
    m_view = new CvornView(m_doc);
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
            m_machine_panel = new Cmachine(this);
            m_splitter->addWidget(m_machine_panel);
            m_machine_panel->OnInitialUpdate();
        }
    }
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);
    m_layout_ready = 1;
    LayoutPanes();
    m_worker.start(theEngine, program_worker_calls());
    // The window opens whether or not the server could listen.
    if (e.m_special_mode == kSpecialLabelMachine) StartLabelServer();
    return 1;
}

int CMainFrame::StartLabelServer() {
    m_label_server = std::make_unique<LabelServer>(theEngine);
    if (m_label_server->start(label_server_port()) != 0) {
        m_label_server.reset();
        return 1;
    }
    const int l = m_label_server->listen_socket();
    auto* n = new QSocketNotifier(l, QSocketNotifier::Read, this);
    m_label_notifiers[l] = n;
    connect(n, &QSocketNotifier::activated, this, [this, n] {
        bool failed = false;
        for (int s : m_label_server->on_accept(&failed)) watch_label_socket(s);
        // A failing accept leaves its connection queued: look again in a moment, not at once.
        if (failed) {
            n->setEnabled(false);
            QTimer::singleShot(1000, n, [n] { n->setEnabled(true); });
        }
    });
    // Extra connections that stay silent are closed, so they never hold the label output off.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] {
        if (!m_label_server) return;
        for (int s : m_label_server->close_idle()) {
            auto it = m_label_notifiers.find(s);
            if (it == m_label_notifiers.end()) continue;
            it->second->setEnabled(false);
            it->second->deleteLater();
            m_label_notifiers.erase(it);
        }
    });
    idle->start(1000);
    return 0;
}

void CMainFrame::watch_label_socket(int s) {
    auto* n = new QSocketNotifier(s, QSocketNotifier::Read, this);
    m_label_notifiers[s] = n;
    connect(n, &QSocketNotifier::activated, this, [this, s] { OnLabelSocketReadable(s); });
}

void CMainFrame::OnLabelSocketReadable(int s) {
    auto it = m_label_notifiers.find(s);
    if (it == m_label_notifiers.end() || !m_label_server) return;
    QSocketNotifier* n = it->second;
    switch (m_label_server->on_readable(s)) {
    case LabelServer::Read::closed:
        // The number may come back with the next connection: its notifier goes first.
        n->setEnabled(false);
        m_label_notifiers.erase(it);
        n->deleteLater();
        break;
    case LabelServer::Read::waiting:
        // The label output reads those bytes; meanwhile the notifier would fire without end.
        n->setEnabled(false);
        QTimer::singleShot(200, n, [n] { n->setEnabled(true); });
        break;
    case LabelServer::Read::open: break;
    }
}

WindowRect CMainFrame::placement() const {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return main_window_rect(theEngine);
    // The rectangle is the whole window, title bar and borders included, kept inside the
    // screen's available area; the client area is what the decorations leave of it. Before the
    // window manager has decorated the window its margins are zero.
    const QRect a = s->availableGeometry();
    const WindowRect f = clamp_window_rect(main_window_rect(theEngine), {a.x(), a.y(), a.width(), a.height()});
    const QRect g = geometry(), fr = frameGeometry();
    const QMargins m(g.left() - fr.left(), g.top() - fr.top(), fr.right() - g.right(), fr.bottom() - g.bottom());
    return {f.x + m.left(), f.y + m.top(), std::max(1, f.w - m.left() - m.right()),
            std::max(1, f.h - m.top() - m.bottom())};
}

void CMainFrame::place_window() {
    const WindowRect r = placement();
    setGeometry(r.x, r.y, r.w, r.h);
    if (!isVisible()) return;
    // The window manager adds its frame after the window is mapped and reports its size
    // later still: the window is placed again once the frame is known.
    auto* settle = new QTimer(this);
    settle->setInterval(50);
    auto tries = std::make_shared<int>(0);
    m_settling = true;
    connect(settle, &QTimer::timeout, this, [this, settle, tries] {
        const bool framed = frameGeometry() != geometry();
        if (framed) {
            const WindowRect p = placement();
            if (QRect(p.x, p.y, p.w, p.h) != geometry()) setGeometry(p.x, p.y, p.w, p.h);
        }
        // A loaded machine's window manager may frame it seconds late: half a minute of ticks.
        if (framed || ++*tries >= 600) {
            settle->deleteLater();
            m_settling = false;
        }
    });
    settle->start();
}

int CMainFrame::client_height() const {
    int h = height();
    if (menuWidget() && menuWidget()->isVisible()) h -= menuWidget()->sizeHint().height();
    return h;
}

void CMainFrame::LayoutPanes() {
    if (!m_layout_ready || !m_splitter) return;
    Cengine& e = theEngine;
    const int handles = m_splitter->handleWidth() * (m_splitter->count() - 1);
    if (e.m_layout_vertical) {
        int w = vertical_view_width(e, width());
        m_splitter->setSizes({w, std::max(5, m_splitter->width() - handles - w)});
        return;
    }
    bool machine = m_machine_panel != nullptr;
    PaneHeights p = pane_heights(e, client_height(), !m_toolbar1.empty(), !m_toolbar2.empty(), machine);
    m_top_height = p.top;
    m_bottom_height = p.bottom;
    // The view takes what the side panel and the machine window leave of the client area as
    // it really is; the toolbars here may take several rows.
    int rest = m_splitter->height() - handles - p.top - (machine ? p.bottom : 0);
    if (machine) {
        // A low screen (768 px under a title bar, menu and two toolbar rows) would leave the view
        // less than half its height: the machine window's rows, which need less than the
        // scale's height to show their captions, give up the difference.
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        const int half = s ? s->geometry().height() / 2 : 0;
        const int bottom = machine_window_height(p.bottom, m_machine_panel->minimumSizeHint().height(), rest, half);
        rest += p.bottom - bottom;
        p.bottom = m_bottom_height = bottom;
    }
    int middle = std::max(20, rest);
    if (machine) m_splitter->setSizes({p.top, middle, p.bottom});
    else m_splitter->setSizes({p.top, middle});
}

void CMainFrame::relayout_check(bool on_size) {
    Cengine& e = theEngine;
    if (e.m_layout_vertical) {
        if (on_size) LayoutPanes();
        return;
    }
    if (m_machine_panel) {
        LayoutPanes();
        return;
    }
    if (!m_side_panel) return;
    int h = m_side_panel->height();
    if (h < m_top_height - 5 || h > 2 * m_top_height) LayoutPanes();
}

void CMainFrame::resizeEvent(QResizeEvent* ev) {
    QMainWindow::resizeEvent(ev);
    relayout_check(true);
}

void CMainFrame::changeEvent(QEvent* ev) {
    QMainWindow::changeEvent(ev);
    if (ev->type() == QEvent::ActivationChange && isActiveWindow()) relayout_check(false);
}

void CMainFrame::build_menu() {
    menuBar()->clear();
    m_top_menus.clear();
    m_submenus.clear();
    m_items.clear();
    const std::vector<MenuEntry>& all = menu_entries();
    std::vector<QMenu*> stack;
    for (size_t i = 0; i < all.size(); ++i) {
        const MenuEntry& m = all[i];
        switch (m.kind) {
        case MenuKind::submenu: {
            QMenu* menu = stack.empty() ? menuBar()->addMenu(qs(menu_resource_caption(m)))
                                        : stack.back()->addMenu(qs(menu_resource_caption(m)));
            if (stack.empty()) m_top_menus.push_back(menu);
            else m_submenus.emplace_back(menu, int(i));
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { update_menu(menu); });
            stack.push_back(menu);
            break;
        }
        case MenuKind::end:
            if (!stack.empty()) stack.pop_back();
            break;
        case MenuKind::separator:
            if (!stack.empty()) stack.back()->addSeparator();
            break;
        case MenuKind::item: {
            if (stack.empty()) break;
            std::string caption = menu_resource_caption(m);
            if (caption.find('\t') == std::string::npos && !shown_extra_key(m.id).empty())
                caption += "\t" + shown_extra_key(m.id);
            QAction* a = stack.back()->addAction(qs(caption));
            const int id = m.id;
            a->setData(id);
            a->setCheckable(menu_checked(theEngine, id) >= 0);
            a->setEnabled(command_built(id));
            connect(a, &QAction::triggered, this, [this, id] { run_command(id); });
            m_items[id] = a;
            break;
        }
        }
    }
    m_file_tray_items[0] = m_file_tray_items[1] = nullptr;
    if (!m_tray_available) add_tray_items_to_file_menu();
    for (QMenu* top : m_top_menus) update_menu(top);
}

void CMainFrame::add_tray_items_to_file_menu() {
    if (m_top_menus.empty()) return;
    QMenu* file = m_top_menus[0];
    file->addSeparator();
    const int ids[2] = {32921, 32923};
    for (int i = 0; i < 2; ++i) {
        m_file_tray_items[i] = file->addAction("");
        m_file_tray_items[i]->setData(ids[i]);
        connect(m_file_tray_items[i], &QAction::triggered, this, [this, id = ids[i]] { run_command(id); });
    }
    caption_tray_items(m_file_tray_items[0], m_file_tray_items[1]);
}

void CMainFrame::build_accelerators() {
    // The keys of the captions' accelerators, kept apart from the menu items so they work with
    // the menu bar switched off. As the menu would, a key runs its command only while the
    // command's update handler enables it (Undo with nothing to undo does nothing).
    for (const MenuEntry& m : menu_entries()) {
        std::string key = m.kind == MenuKind::item ? menu_accelerator(m) : "";
        if (key.empty()) continue;
        auto* s = new QShortcut(QKeySequence(qs(key)), this);
        const int id = m.id;
        connect(s, &QShortcut::activated, this, [this, id] {
            if (command_built(id) && menu_state_enabled(theEngine, id)) run_command(id);
        });
    }
    for (const ExtraKey& k : extra_keys())
        for (const QKeySequence& key : k.keys) {
            auto* s = new QShortcut(key, this);
            const int id = k.id;
            connect(s, &QShortcut::activated, this, [this, id] {
                if (command_built(id) && (!menu_find(id) || menu_state_enabled(theEngine, id))) run_command(id);
            });
        }
}

void CMainFrame::build_bars() {
    if (m_bars_built) return;
    m_bars_built = 1;
    build_menu();
    ApplyMenuLanguage(0);
    // The status bar measures its font as it is made.
    for (int i = 0; i < 6; ++i) statusBar()->addPermanentWidget(m_panes[i], i == 1 ? 1 : 0);
    statusBar()->setSizeGripEnabled(false);
    m_work->place_in(statusBar());
    const Cengine& e = theEngine;
    init_toolbar_icons();
    use_icon_theme();
    int w, h;
    if (e.m_show_toolbar1) {
        m_toolbar1_resource = toolbar1_resource(e.m_ui_factor, &w, &h);
        build_toolbar(&toolbar1_buttons(), &m_toolbar1, w, h);
    }
    if (e.m_show_toolbar2) {
        m_toolbar2_resource = toolbar2_resource(e.m_ui_factor, &w, &h);
        build_toolbar(&toolbar2_buttons(), &m_toolbar2, w, h);
    }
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
    std::fflush(stderr);
}

void CMainFrame::build_toolbar(const void* buttons, std::vector<QToolBar*>* bars, int w, int h) {
    const auto& list = *static_cast<const std::vector<ToolButton>*>(buttons);
    const int lang = theEngine.m_language;
    // Each separator group is a bar of its own, so that the groups wrap onto new rows when
    // the window is too narrow for the whole toolbar; every button stays visible.
    QToolBar* bar = nullptr;
    int row_width = 0;
    const int limit = std::max(400, placement().w - 20);
    const QSize icon_size(w, h);
    addToolBarBreak();
    for (size_t i = 0; i < list.size(); ++i) {
        const ToolButton& b = list[i];
        if (!bar) {
            bar = new QToolBar(this);
            bar->setObjectName(QString("toolbar%1_%2").arg(bars == &m_toolbar1 ? 1 : 2).arg(bars->size()));
            bar->setMovable(false);
            bar->setFloatable(false);
            bar->setToolButtonStyle(Qt::ToolButtonIconOnly);  // a button without icon shows its caption
            bar->setIconSize(icon_size);
        }
        const int id = b.id;
        QAction* a = bar->addAction(button_icon(id, icon_size), qs(toolbar_label(b, lang)));
        a->setData(id);
        // The caption, when the tooltip table has no text of its own (the save button).
        std::string tip = toolbar_tooltip(id, lang);
        if (tip.empty()) tip = toolbar_label(b, lang);
        a->setToolTip(qs(tip));
        a->setStatusTip(qs(tip));
        a->setCheckable(menu_checked(theEngine, id) >= 0);
        a->setEnabled(command_built(id));
        connect(a, &QAction::triggered, this, [this, id] { run_command(id); });
        m_buttons.emplace(id, a);
        if (b.separator_after || i + 1 == list.size()) {
            int bw = bar->sizeHint().width();
            if (row_width > 0 && row_width + bw > limit) {
                addToolBarBreak();
                row_width = 0;
            }
            addToolBar(Qt::TopToolBarArea, bar);
            row_width += bw;
            bars->push_back(bar);
            bar = nullptr;
        }
    }
}

bool CMainFrame::command_built(int id) const { return frame_command(id) || (m_doc && m_doc->HasCommand(id)); }

bool CMainFrame::run_command(int id) {
    // Work runs and serves the event loop meanwhile: no second command starts inside it.
    if (m_work && m_work->busy()) return false;
    bool done = true;
    switch (id) {
    case 57665: OnAppExit(); break;
    case 57664: send_to_several_command(); break;
    case 32921: OnTrayShow(); break;
    case 32923: OnTrayExit(); break;
    default: done = m_doc && m_doc->OnCommand(id); break;
    }
    refresh_toolbars();
    return done;
}

void CMainFrame::update_menu(QMenu* menu) {
    const Cengine& e = theEngine;
    for (QAction* a : menu->actions()) {
        if (a->menu()) continue;  // submenus caption themselves when they open
        bool ok = false;
        int id = a->data().toInt(&ok);
        if (!ok || id == 0) continue;
        const MenuEntry* m = menu_find(id);
        if (!m) {
            if (a == m_file_tray_items[0] || a == m_file_tray_items[1])
                caption_tray_items(m_file_tray_items[0], m_file_tray_items[1]);
            continue;
        }
        std::string caption, key = menu_accelerator(*m);
        if (key.empty()) key = shown_extra_key(id);
        if (menu_item_caption(e, *m, &caption)) a->setText(qs(key.empty() ? caption : caption + "\t" + key));
        int checked = m->handler ? menu_checked(e, id) : -1;
        if (checked >= 0) a->setChecked(checked != 0);
        a->setEnabled(command_built(id) && menu_state_enabled(e, id));
    }
}

void CMainFrame::update_title() {
    // The drawing by its file name; an untitled one keeps the blank title of a new document.
    std::string name = m_doc ? m_doc->GetTitle() : " ";
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < name.size()) name = name.substr(slash + 1);
    const QString caption = qs(name + " - " + m_title);
    if (windowTitle() != caption) setWindowTitle(caption);
}

void CMainFrame::refresh_toolbars() {
    update_title();
    if (m_work && m_work->busy()) return;
    const Cengine& e = theEngine;
    for (auto& [id, a] : m_buttons) {
        int checked = menu_checked(e, id);
        if (checked >= 0) a->setChecked(checked != 0);
        a->setEnabled(command_built(id) && menu_state_enabled(e, id));
    }
}

void CMainFrame::ApplyMenuLanguage(int reload) {
    const Cengine& e = theEngine;
    if (reload > 0) load_qt_translations(e.m_language);
    if (!e.m_show_menu) {
        menuBar()->hide();
        return;
    }
    if (reload > 0 && e.m_language == 0) build_menu();
    std::string caption;
    for (size_t i = 0; i < m_top_menus.size(); ++i)
        if (menu_top_caption(e, int(i), &caption)) m_top_menus[i]->setTitle(qs(caption));
    const std::vector<MenuEntry>& all = menu_entries();
    for (auto& [menu, index] : m_submenus)
        if (menu_submenu_caption(e, all[index], &caption)) menu->setTitle(qs(caption));
    if (reload > 0) menuBar()->update();
}

void CMainFrame::close_machine_link() {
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

Coperate2* CMainFrame::flow_page() const {
    return m_operate_panel ? qobject_cast<Coperate2*>(m_operate_panel->page(Coperate::kFlowPage)) : nullptr;
}

int CMainFrame::StopFlowRecording() {
    theEngine.m_flow_recording = 0;
    if (Coperate2* page = flow_page()) page->StopRecording();
    return 0;
}

int CMainFrame::RefreshFlowList() {
    Coperate2* page = flow_page();
    if (!page) return 0;
    page->RefreshList();
    if (theEngine.m_flows[0].rows > 1) page->ScrollToLast();
    return 0;
}

int CMainFrame::ask_params(vorn::ParamDialog& d) {
    ParamForm form(d, this);
    return exec_prompt(form, m_doc, d.title.empty());
}

int CMainFrame::choose_file(vorn::FileDialog& d) {
    return d.open ? run_file_dialog(this, d) : run_save_dialog(this, d);
}

void CMainFrame::redraw() {
    if (m_view) m_view->update();
}

void CMainFrame::focus_view() {
    if (m_view) m_view->setFocus();
}

void CMainFrame::show_current_page() {
    if (m_side_panel) m_side_panel->ShowCurrentPage();
    if (m_operate_panel) m_operate_panel->ShowCurrentPage();
}

void CMainFrame::RecaptionPanels() {
    ApplyMenuLanguage(1);
    if (m_machine_panel) m_machine_panel->UpdateCaptions();
    show_current_page();
}

void CMainFrame::reset_run_index() {
    if (m_view) m_view->ResetRunIndex();
}

void CMainFrame::start_simulation() {
    if (m_view) m_view->StartSimulation();
}

void CMainFrame::flow_recording_stopped() {
    StopFlowRecording();
    RefreshFlowList();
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

bool CMainFrame::shift_held() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

void CMainFrame::set_pane(int pane, const std::string& text) {
    if (pane < 0 || pane > 5) return;
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, pane, text] { set_pane(pane, text); }, Qt::QueuedConnection);
        return;
    }
    QLabel* l = m_panes[pane];
    if (!l) return;
    const QString full = qs(text);
    if (pane == 1) {
        // The status bar keeps one line, and the view above it its height: a message of several
        // lines shows its first, and shows whole as the tooltip.
        const qsizetype end = full.indexOf('\n');
        l->setText(end < 0 ? full : full.left(end) + " ...");
        l->setToolTip(end < 0 ? QString() : full);
        // The tests that drive the real program on a display read the general line here.
        static const bool to_stderr = std::getenv("VORN_TEST_STATUS_LINES") != nullptr;
        if (to_stderr) std::fprintf(stderr, "vorn status: %s\n", text.c_str());
        return;
    }
    // A head pane keeps its width: a longer feedback text ends in "..." and shows whole as the
    // pane's tooltip.
    const int room = l->width() - 2 * l->frameWidth() - 2 * l->margin() - 2;
    const QString shown = l->fontMetrics().elidedText(full, Qt::ElideRight, std::max(room, 0));
    l->setText(shown);
    l->setToolTip(shown == full ? QString() : full);
}

void CMainFrame::insert_line(int list, const std::string& text) {
    // The worker reports too: its lines reach the pages on the interface thread, in order.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, list, text] { insert_line(list, text); }, Qt::QueuedConnection);
        return;
    }
    if (!m_side_panel) return;
    if (auto* page = qobject_cast<LogPage*>(m_side_panel->page(list == vorn::kListGeneral ? 7 : 8)))
        page->insert_line(text);
}

void CMainFrame::add_to_history(const std::string& path) {
    if (!m_side_panel) return;
    if (auto* page = qobject_cast<Cedit7*>(m_side_panel->page(6))) page->add_entry(path);
}

int CMainFrame::show(const std::string& text, int style) {
    const bool question = style == vorn::kMsgYesNo || style == vorn::kMsgOkCancel;
    // ---- repeated notices ----
    // A notice whose box is open or waiting is not queued again: it goes to the status line.
    if (!question && !m_box_gate.enter(text)) {
        show_status(text, 0);
        return vorn::kAnswerOk;
    }
    // ---- end repeated notices ----
    return show_box(text, style);
}

int CMainFrame::show_box(const std::string& text, int style) {
    if (QThread::currentThread() != thread()) {
        // A question waits for its answer; a notice from the worker does not hold the worker
        // (nor the window's end, which waits for the worker).
        if (style == vorn::kMsgYesNo || style == vorn::kMsgOkCancel) {
            int answer = vorn::kAnswerOk;
            QMetaObject::invokeMethod(this, [&] { answer = show_box(text, style); }, Qt::BlockingQueuedConnection);
            return answer;
        }
        QMetaObject::invokeMethod(this, [this, text, style] { show_box(text, style); }, Qt::QueuedConnection);
        return vorn::kAnswerOk;
    }
    if (style == vorn::kMsgNotice) {
        open_notice_box(this, text, [this, text] { m_box_gate.leave(text); });
        return vorn::kAnswerOk;
    }
    const int answer = exec_message_box(this, text, style);
    if (style != vorn::kMsgYesNo && style != vorn::kMsgOkCancel) m_box_gate.leave(text);
    return answer;
}

// ---- feedback ----
int CMainFrame::ShowFeedback(int code, int head, int n1, int n2, int n3, int n4) {
    m_feedback_log.m_count_switch = m_special1;  // fixed when the window was made
    return m_feedback_log.ShowFeedback(code, head, n1, n2, n3, n4);
}
// ---- end feedback ----
