// The main window under the offscreen platform: start-up, geometry, layouts, status panes,
// menus and toolbars, exit rules, the single-instance rule and the parameter form.
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>
#include <filesystem>
#include <set>

#include "app/instance_lock.h"
#include "app/layout.h"
#include "app/ui/status_pane.h"
#include "commands/params.h"
#include "commands/ui/param_form.h"
#include "commands/vorn_doc.h"
#include "engine/paint.h"
#include "engine_fixture.h"
#include "loopback.h"
#include "machine/link.h"
#include "machine_sim.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui_fixture.h"
#include "view/vorn_view.h"

#include <QLabel>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QString qs(const char* s) { return QString::fromUtf8(s); }

TEST_F(UiTest, StartWithoutArguments) {
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(app->m_start_file, "");
    EXPECT_EQ(app->m_start_hidden, 0);
    EXPECT_TRUE(frame().isVisible());
    // The first paint fits the work area: its bottom edge sits 40 px above the view's.
    view().OnDraw();
    EXPECT_EQ(theEngine.m_fit_view, 0);
    EXPECT_NEAR(theEngine.screen_y(0), theEngine.m_view_height - 40 * theEngine.m_ui_factor, 1);
    EXPECT_TRUE(view().m_timer1.isActive());
    EXPECT_EQ(view().m_timer1.interval(), 300);
    EXPECT_EQ(view().m_timer3.interval(), 60);
    // The caption names the program file that really runs.
    EXPECT_EQ(frame().windowTitle(), "  - " + QCoreApplication::applicationFilePath() + " version 2025-12-21");
}

TEST_F(UiTest, StartWithCommandLines) {
    const std::string file = theEngine.m_exe_dir + "job.v2.plt";
    ASSERT_TRUE(vorn::write_file_atomic(file, "IN;PU0,0;PD400,0;"));

    ASSERT_EQ(start({"/m", "/f", file}), 1);
    EXPECT_FALSE(frame().isVisible());  // hidden, the tray icon stays
    // "/f" processes the file as soon as the window exists, without waiting for the first tick.
    EXPECT_EQ(app->m_run_start_file, 0);
    EXPECT_EQ(theEngine.m_start_title, "job");
    EXPECT_EQ(theEngine.m_start_path, file);
    EXPECT_EQ(app->m_doc->GetTitle(), file);
    EXPECT_EQ(app->m_doc->m_shell_text, "open \"" + file + "\"");
    // The shell line with the drawing's size went before; the last line says what was read.
    EXPECT_NE(frame().m_panes[1]->full_text().toStdString().find("read: 1 polyline, 2 points, x 0.00 to 10.00"),
              std::string::npos) << frame().m_panes[1]->text().toStdString();

    // "/f" last: no processing at the first tick, the file still opens.
    ASSERT_EQ(start({file, "/f"}), 1);
    EXPECT_EQ(app->m_run_start_file, 0);
    EXPECT_EQ(app->m_start_file, file);

    // "/f /q": the start file is empty; the batch switch stays.
    ASSERT_EQ(start({"/f", "/q"}), 1);
    EXPECT_EQ(app->m_start_file, "");
    EXPECT_EQ(app->m_quit_after_job, 1);

    // Two files: the first opens. A file that cannot be read ends the start-up.
    ASSERT_EQ(start({file, "/nowhere/second.plt"}), 1);
    EXPECT_EQ(app->m_start_file, file);
    EXPECT_EQ(start({"/nowhere/missing.plt"}), 0);
    EXPECT_TRUE(msgs.saw("Failed to open document /nowhere/missing.plt: no such file"));
}

// A start file that cannot be opened ends the start-up with a message in the interface's
// language, the file named and the reason given (these texts were English in every language).
TEST_F(UiTest, RefusedStartFileIsToldInTheInterfaceLanguage) {
    const std::string dir = theEngine.m_exe_dir;
    std::filesystem::create_directories(dir + "folder.plt");
    ASSERT_TRUE(vorn::write_file_atomic(dir + "drawing.xyz", "IN;"));
    const struct {
        int language;
        std::string file, text;
    } cases[] = {
        {2, "/nowhere/missing.plt", "Failed to open document /nowhere/missing.plt: no such file"},
        {0, "/nowhere/missing.plt", "打开文件失败 /nowhere/missing.plt: 文件不存在"},
        {1, dir + "folder.plt", "打开文件失败 " + dir + "folder.plt: 这是一个文件夹"},
        {2, dir + "folder.plt", "Failed to open document " + dir + "folder.plt: is a folder"},
        {1, dir + "drawing.xyz", "打开文件失败 " + dir + "drawing.xyz: 不认识的文件类型: drawing.xyz"},
        {2, dir + "drawing.xyz", "Failed to open document " + dir + "drawing.xyz: unknown file type: drawing.xyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        theEngine.m_language = c.language;
        msgs.shown.clear();
        EXPECT_EQ(start({c.file}), 0);
        EXPECT_TRUE(msgs.saw(c.text)) << (msgs.shown.empty() ? std::string() : msgs.shown.back().text);
    }
}

// A hidden start makes its menu bar, toolbars and status bar only when the window is first
// shown (a batch run never shows it); shown, the window has what a shown start has.
TEST_F(UiTest, HiddenStartMakesItsBarsWhenFirstShown) {
    // The window shown from the tray may differ in size from one placed at start: the bars
    // are compared by where they put the view and the status line within it.
    struct Bars {
        size_t buttons, items, toolbars;
        int view_top, view_gap_below, line_height, line_gap_below;
    };
    auto bars = [this] {
        CMainFrame& f = frame();
        const QRect line(f.m_panes[1]->mapTo(&f, QPoint(0, 0)), f.m_panes[1]->size());
        const QRect view(f.m_view->mapTo(&f, QPoint(0, 0)), f.m_view->size());
        return Bars{f.m_buttons.size(), f.m_items.size(), f.m_toolbar1.size() + f.m_toolbar2.size(),
                    view.top(), f.height() - view.bottom(), line.height(), f.height() - line.bottom()};
    };
    ASSERT_EQ(start(), 1);
    const Bars shown = bars();
    ASSERT_GT(shown.buttons, 0u);
    ASSERT_GT(shown.items, 0u);

    const std::string file = theEngine.m_exe_dir + "hidden.plt";
    ASSERT_TRUE(vorn::write_file_atomic(file, "IN;PU0,0;PD400,0;"));
    ASSERT_EQ(start({"/m", "/f", file}), 1);
    EXPECT_EQ(frame().menuWidget(), nullptr);
    EXPECT_EQ(frame().findChild<QStatusBar*>(), nullptr);
    EXPECT_TRUE(frame().m_buttons.empty());
    // The status line is kept all the same: the read wrote to it.
    EXPECT_NE(frame().m_panes[1]->full_text().toStdString().find("read: 1 polyline,"), std::string::npos);

    frame().OnTrayShow();
    qt_app().processEvents();
    ASSERT_TRUE(frame().isVisible());
    const Bars later = bars();
    EXPECT_EQ(later.buttons, shown.buttons);
    EXPECT_EQ(later.items, shown.items);
    EXPECT_EQ(later.toolbars, shown.toolbars);
    EXPECT_EQ(later.view_top, shown.view_top);
    EXPECT_EQ(later.view_gap_below, shown.view_gap_below);
    EXPECT_EQ(later.line_height, shown.line_height);
    EXPECT_EQ(later.line_gap_below, shown.line_gap_below);
    EXPECT_EQ(frame().m_panes[1]->parentWidget(), frame().statusBar());
    EXPECT_NE(frame().m_panes[1]->full_text().toStdString().find("read: 1 polyline,"), std::string::npos);
    EXPECT_FALSE(frame().m_buttons.find(32936)->second->icon().isNull());
}

TEST_F(UiTest, StartFileInInstanceModeTwoWritesTitleFile) {
    theEngine.m_instance_mode = 2;
    const std::string file = theEngine.m_exe_dir + "a.png";
    std::string picture;
    ASSERT_EQ(vorn::read_file(std::string(VORN_TEST_DATA) + "/import/picture.png", &picture), vorn::ReadResult::ok);
    ASSERT_TRUE(vorn::write_file_atomic(file, picture));
    ASSERT_EQ(start({file}), 1);
    std::string bytes;
    ASSERT_EQ(vorn::read_file(theEngine.m_exe_dir + "title.txt", &bytes), vorn::ReadResult::ok);
    EXPECT_EQ(bytes, "\xFF\xFE" + vorn::utf8_to_utf16le(file));
    // A picture: no size text on the output line.
    EXPECT_EQ(frame().m_panes[1]->text().toStdString().substr(11), "open \"" + file + "\"");
}

// The rectangle is the whole window, its frame included, as a window placed by the system is.
TEST_F(UiTest, WindowGeometryScales) {
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(frame().frameGeometry(), QRect(300, 50, 1360, 840));
    theEngine.m_ui_scale_index = 2;
    theEngine.m_ui_factor = 1.5;
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(frame().frameGeometry(), QRect(300, 50, 2040, 1260));
    EXPECT_EQ(frame().m_toolbar1_resource, 367);
    EXPECT_EQ(frame().m_toolbar2_resource, 365);
}

// On a screen smaller than the window the whole window stays on it, head panes included.
class SmallScreenTest : public UiTest {
protected:
    SmallScreenTest() { test_screen_size() = QSize(1024, 700); }
};

TEST_F(SmallScreenTest, WindowStaysOnTheScreen) {
    qt_app();
    if (QGuiApplication::primaryScreen()->availableGeometry().width() != 1024)
        GTEST_SKIP() << "needs a process of its own";
    theEngine.m_beams = 4;
    ASSERT_EQ(start(), 1);
    const QRect screen(0, 0, 1024, 700);
    EXPECT_TRUE(screen.contains(frame().frameGeometry()));
    EXPECT_GE(frame().frameGeometry().width(), 1020);
    for (QLabel* pane : frame().m_panes) {
        QRect r(pane->mapTo(&frame(), QPoint(0, 0)), pane->size());
        EXPECT_TRUE(frame().rect().contains(r)) << pane->objectName().toStdString();
    }
}

// Every button shows a picture (pen buttons a swatch of their pen's colour with the number),
// its caption is the tooltip, and both toolbars fit in two rows of a 1360 px window.
TEST_F(UiTest, ToolbarsShowIconsInTwoRows) {
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang);
        theEngine.m_language = lang;
        ASSERT_EQ(start(), 1);
        ASSERT_EQ(frame().frameGeometry().width(), 1360);
        std::set<int> rows;
        int buttons = 0, bottom = 0;
        for (const auto* bars : {&frame().m_toolbar1, &frame().m_toolbar2}) {
            for (QToolBar* bar : *bars) {
                EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
                rows.insert(bar->y());
                bottom = std::max(bottom, bar->geometry().bottom());
                for (QAction* a : bar->actions()) {
                    if (a->isSeparator()) continue;
                    ++buttons;
                    const int id = a->data().toInt();
                    EXPECT_FALSE(a->icon().isNull()) << id;
                    EXPECT_FALSE(a->toolTip().isEmpty()) << id;
                    EXPECT_FALSE(a->icon().pixmap(22, 21).toImage().isNull()) << id;
                }
            }
        }
        EXPECT_EQ(buttons, 39 + 33);
        EXPECT_EQ(rows.size(), 2u);
        EXPECT_LT(bottom - frame().menuBar()->height(), 90);  // was six rows of text, 160 px
        // The save button has no tooltip of its own: its caption.
        EXPECT_EQ(frame().m_buttons.find(57603)->second->toolTip(), lang == 1 ? qs("保存") : "save");
        // SP1 is red in the default pens; its swatch is filled with that colour.
        QImage sp1 = frame().m_buttons.find(32936)->second->icon().pixmap(22, 21).toImage();
        EXPECT_EQ(QColor(sp1.pixel(3, 10)), QColor(vorn::to_qcolor(theEngine.pen_color(1, 0))));
    }
}

TEST_F(UiTest, ThreeSplitterLayouts) {
    Cengine& e = theEngine;
    e.m_layout_vertical = 1;
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(frame().m_splitter->orientation(), Qt::Horizontal);
    EXPECT_EQ(frame().m_splitter->widget(0), frame().m_view);
    EXPECT_EQ(frame().m_splitter->widget(1)->objectName(), "Coperate");
    EXPECT_EQ(frame().m_side_panel, nullptr);
    EXPECT_EQ(frame().m_splitter->sizes()[0], vertical_view_width(e, frame().width()));

    e.m_layout_vertical = 0;
    e.m_show_machine_window = 1;
    ASSERT_EQ(start(), 1);
    QSplitter* s = frame().m_splitter;
    EXPECT_EQ(s->orientation(), Qt::Vertical);
    ASSERT_EQ(s->count(), 3);
    EXPECT_EQ(s->widget(0)->objectName(), "Cedit");
    EXPECT_EQ(s->widget(1), frame().m_view);
    EXPECT_EQ(s->widget(2)->objectName(), "Cmachine");
    EXPECT_EQ(frame().m_top_height, 105);
    EXPECT_EQ(s->sizes()[0], 105);

    e.m_show_machine_window = 0;
    e.m_ui_scale_index = 3;
    ASSERT_EQ(start(), 1);
    ASSERT_EQ(frame().m_splitter->count(), 2);
    EXPECT_EQ(frame().m_machine_panel, nullptr);
    EXPECT_EQ(frame().m_top_height, 180);
    EXPECT_EQ(frame().m_splitter->sizes()[0], 180);
    // A side panel dragged past twice its height is laid out again at the next activation.
    frame().m_splitter->setSizes({2 * 180 + 40, 100});
    frame().resize(frame().width(), frame().height() + 1);
    qt_app().processEvents();
    EXPECT_EQ(frame().m_splitter->sizes()[0], 180);
}

TEST_F(UiTest, StatusPaneWidthsByHeadLayout) {
    struct Case {
        int beams, w2, w3, w4;
    } cases[] = {{1, 280, 10, 10}, {2, 240, 240, 10}, {4, 240, 240, 200}};
    for (const Case& c : cases) {
        theEngine.m_beams = c.beams;
        ASSERT_EQ(start(), 1);
        EXPECT_EQ(frame().m_panes[0]->maximumWidth(), 1);
        EXPECT_FALSE(frame().m_panes[0]->isEnabled());
        EXPECT_EQ(frame().m_panes[2]->maximumWidth(), c.w2);
        EXPECT_EQ(frame().m_panes[3]->maximumWidth(), c.w3);
        EXPECT_EQ(frame().m_panes[4]->maximumWidth(), c.w4);
        EXPECT_EQ(frame().m_panes[5]->maximumWidth(), c.w4);
    }
}

// A line too long for its pane keeps its time and verb, its file name and its outcome, and
// gives up the middle of its path; a slash in the words after a quoted path starts no file
// name. The cut once kept only the end after the last slash, and the time and "open" went.
TEST_F(UiTest, StatusLineCutKeepsTimeVerbFileNameAndOutcome) {
    ASSERT_EQ(start(), 1);
    const QFontMetrics fm = frame().m_panes[kPaneGeneral]->fontMetrics();
    const QString folders = "/home/operator/orders/2026/december/customer_order_folder_with_a_long_name";
    const struct {
        const char* name;
        QString line;
        std::vector<QString> kept;
        int width_of_kept;  // room beyond the kept parts, in widths of "x"
    } cases[] = {
        {"en_open", "[09:59:35] open \"" + folders + "/mpl_plot.svg\"(dX=101.60,dY=76.20); drawn by rsvg-convert: 1 page",
         {"[09:59:35] open \"/home", "/mpl_plot.svg\"(dX=101.60,dY=76.20); drawn by rsvg-convert: 1 page"}, 6},
        {"zh_open", "[09:59:35] 打开 \"" + folders + "/订单.svg\"(dX=101.60,dY=76.20); 由 rsvg-convert 画出",
         {"[09:59:35] 打开 \"/home", "/订单.svg\"(dX=101.60,dY=76.20); 由 rsvg-convert 画出"}, 6},
        {"slash_after_quote", "[09:59:35] open \"" + folders + "/a.plt\" not read: 2 line/arc",
         {"[09:59:35] open \"/home", "/a.plt\" not read: 2 line/arc"}, 6},
        {"no_path", "[09:59:35] send failed: " + QString(200, 'w') + " (pen 0, not cut)", {"[09:59:35] send", "..."}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int width = fm.horizontalAdvance(QString(c.width_of_kept, 'x')) + fm.horizontalAdvance("...");
        for (const QString& k : c.kept) width += fm.horizontalAdvance(k);
        const QString shown = fitted_status_text(fm, c.line, width);
        EXPECT_LE(fm.horizontalAdvance(shown), width) << shown.toStdString();
        EXPECT_LT(shown.size(), c.line.size()) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(c.kept.front())) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(c.kept.back())) << shown.toStdString();
        EXPECT_TRUE(shown.contains("...")) << shown.toStdString();
    }
    // The pane shows the cut line and keeps the whole one as its tooltip.
    StatusPane& pane = *frame().m_panes[kPaneGeneral];
    const QString whole = cases[0].line + QString(100, 'z');
    pane.set_full_text(whole);
    if (pane.isVisible() && fm.horizontalAdvance(whole) > pane.contentsRect().width()) {
        EXPECT_TRUE(pane.text().startsWith("[09:59:35] open")) << pane.text().toStdString();
        EXPECT_EQ(pane.toolTip(), whole);
    }
}

QAction* item(CMainFrame& f, int id) { return f.m_items.at(id); }

TEST_F(UiTest, MenuCaptionsInTheLanguageModes) {
    Cengine& e = theEngine;
    e.m_language = 2;
    ASSERT_EQ(start(), 1);
    CMainFrame& f = frame();
    ASSERT_EQ(f.m_top_menus.size(), 11u);
    EXPECT_EQ(f.m_top_menus[0]->title(), "  File  ");
    EXPECT_EQ(f.m_top_menus[1]->title(), " Select ");
    f.update_menu(f.m_top_menus[1]);
    EXPECT_EQ(item(f, 33292)->text(), "add select  [F2]");
    EXPECT_EQ(item(f, 32925)->text(), "SP0");

    e.m_language = 1;
    f.ApplyMenuLanguage(1);
    f.update_menu(f.m_top_menus[0]);
    EXPECT_EQ(f.m_top_menus[4]->title(), qs("  视图  "));
    EXPECT_EQ(item(f, 57600)->text(), qs("新建\tCtrl+N"));  // the accelerator stays

    // Language 3 with a small file: translations where present, keys elsewhere.
    vorn::write_file_atomic(e.m_exe_dir + "lang.ini",
                            "\xFF\xFE" + vorn::utf8_to_utf16le("[menu]\r\nFile=Datei\r\nnew=Neu\r\nselect=Wahl\r\n"));
    e.m_language = 3;
    f.ApplyMenuLanguage(1);
    f.update_menu(f.m_top_menus[0]);
    f.update_menu(f.m_top_menus[9]);
    EXPECT_EQ(f.m_top_menus[0]->title(), "Datei");
    EXPECT_EQ(f.m_top_menus[1]->title(), "Wahl");
    EXPECT_EQ(f.m_top_menus[5]->title(), "Machine");
    EXPECT_EQ(item(f, 57600)->text(), "Neu\tCtrl+N");
    EXPECT_EQ(item(f, 32795)->text(), "Wahl");
    EXPECT_EQ(item(f, 57665)->text(), "exit");

    // Back to 0: every resource caption returns at once.
    e.m_language = 0;
    f.ApplyMenuLanguage(1);
    EXPECT_EQ(f.m_top_menus[0]->title(), qs("文件 File"));
    EXPECT_EQ(f.m_items.at(57600)->text(), qs("新建 new(&N)\tCtrl+N"));

    // The menu switched off: no menu bar, the toolbars stay.
    e.m_show_menu = 0;
    ASSERT_EQ(start(), 1);
    EXPECT_FALSE(frame().menuBar()->isVisible());
    EXPECT_FALSE(frame().m_toolbar1.empty());
}

TEST_F(UiTest, CheckMarksAndEnabledStates) {
    Cengine& e = theEngine;
    ASSERT_EQ(start(), 1);
    CMainFrame& f = frame();
    e.m_show_start = 1;
    e.m_edit_mode = 17;
    for (QMenu* m : f.m_top_menus) f.update_menu(m);
    for (auto& [menu, index] : f.m_submenus) f.update_menu(menu);
    f.refresh_toolbars();
    EXPECT_TRUE(item(f, 32794)->isChecked());
    EXPECT_TRUE(item(f, 33003)->isChecked());
    EXPECT_FALSE(item(f, 32795)->isChecked());
    auto button = [&f](int id) { return f.m_buttons.find(id)->second; };
    EXPECT_TRUE(button(32794)->isChecked());  // the toolbar button of the same command
    EXPECT_FALSE(button(32795)->isChecked());
    e.m_edit_mode = 0;
    e.m_show_start = 2;
    f.refresh_toolbars();
    EXPECT_TRUE(button(32795)->isChecked());
    EXPECT_FALSE(button(32794)->isChecked());

    // Undo and Redo from the ring; commands not built yet are present and disabled.
    EXPECT_FALSE(button(57643)->isEnabled());
    EXPECT_FALSE(button(57644)->isEnabled());
    e.begin_edit(1);
    e.end_edit(1);
    f.refresh_toolbars();
    EXPECT_TRUE(button(57643)->isEnabled());
    EXPECT_TRUE(item(f, 32815)->isEnabled());  // optimize config
    EXPECT_TRUE(item(f, 32790)->isEnabled());
    EXPECT_TRUE(button(32790)->isEnabled());
    EXPECT_TRUE(item(f, 32808)->isEnabled());  // the send command is built
    EXPECT_TRUE(button(32808)->isEnabled());
    EXPECT_TRUE(item(f, 57600)->isEnabled());
    EXPECT_TRUE(item(f, 57665)->isEnabled());
    EXPECT_TRUE(item(f, 57664)->isEnabled());
}

// The accelerators of the captions are keys of the window, also with the menu bar off, and
// run their command only while its item would be enabled.
TEST_F(UiTest, AcceleratorsRunTheirCommands) {
    Cengine& e = theEngine;
    for (int show_menu : {1, 0}) {
        for (int lang : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "menu " << show_menu << " language " << lang);
            e.m_show_menu = show_menu;
            e.m_language = lang;
            ASSERT_EQ(start(), 1);
            QMenu* edit = frame().m_top_menus[2];
            frame().update_menu(edit);
            EXPECT_TRUE(item(frame(), 57643)->text().endsWith("\tCtrl+Z"));
            EXPECT_TRUE(item(frame(), 57644)->text().endsWith("\tCtrl+Y"));  // a key of the window's own
            QApplication::setActiveWindow(&frame());
            Cpiece p(make_pline({{0, 0}, {100, 0}, {100, 50}}));
            e.add_piece(p);
            e.end_edit(1);
            ASSERT_EQ(e.piece_count(), 1);
            QTest::keyClick(frame().m_view, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(e.piece_count(), 0);  // undone
            Cpiece q(make_pline({{0, 0}, {100, 0}, {100, 50}}));  // adding took p's lines
            e.add_piece(q);
            e.end_edit(1);
            ASSERT_EQ(e.piece_count(), 1);
            QTest::keyClick(frame().m_view, Qt::Key_N, Qt::ControlModifier);
            EXPECT_EQ(e.piece_count(), 0);  // a new drawing
            // New is one undo step; both redo keys of a desktop redo it.
            QTest::keyClick(frame().m_view, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(e.piece_count(), 1);
            QTest::keyClick(frame().m_view, Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(e.piece_count(), 0);
            QTest::keyClick(frame().m_view, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(e.piece_count(), 1);
            QTest::keyClick(frame().m_view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(e.piece_count(), 0);
            // Ctrl+Q ends the program as the tray's "exit vorn" does, whatever the instance mode.
            EXPECT_EQ(frame().m_quit_posted, 0);
            QTest::keyClick(frame().m_view, Qt::Key_Q, Qt::ControlModifier);
            EXPECT_EQ(frame().m_quit_posted, 1);
            EXPECT_FALSE(frame().m_tray->isVisible());
        }
    }
}

// Ctrl+Shift+Z used to reach the view as its Ctrl+Z and undo; it redoes, as Ctrl+Y does, once
// per press. Two drawings steps apart show which of the two ran.
TEST_F(UiTest, BothRedoKeysRedoOnce) {
    Cengine& e = theEngine;
    ASSERT_EQ(start(), 1);
    QApplication::setActiveWindow(&frame());
    frame().m_view->setFocus();
    for (int k = 0; k < 2; ++k) {
        Cpiece p(make_pline({{0, 0}, {100, 0}, {100, 50.0 + k}}));
        e.add_piece(p);
        e.end_edit(1);
    }
    ASSERT_EQ(e.piece_count(), 2);
    for (Qt::KeyboardModifiers redo : {Qt::ControlModifier | Qt::ShiftModifier, Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        const Qt::Key key = redo & Qt::ShiftModifier ? Qt::Key_Z : Qt::Key_Y;
        SCOPED_TRACE(key == Qt::Key_Z ? "Ctrl+Shift+Z" : "Ctrl+Y");
        QTest::keyClick(frame().m_view, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(e.piece_count(), 1);
        QTest::keyClick(frame().m_view, key, redo);
        EXPECT_EQ(e.piece_count(), 2);  // an undo would leave none
        QTest::keyClick(frame().m_view, key, redo);
        EXPECT_EQ(e.piece_count(), 2);  // nothing more to redo
    }
}

TEST_F(UiTest, ExitRulesPerInstanceMode) {
    Cengine& e = theEngine;
    // Mode 0 with the question off: hidden to the tray, the program keeps running.
    e.m_instance_mode = 0;
    e.m_ask_on_exit = 0;
    ASSERT_EQ(start(), 1);
    frame().close();
    EXPECT_FALSE(frame().isVisible());
    EXPECT_EQ(frame().m_quit_posted, 0);
    EXPECT_TRUE(frame().m_tray->isVisible());
    frame().OnTrayShow();
    EXPECT_TRUE(frame().isVisible());

    // Mode 0 with the question on: No hides, Yes quits and removes the tray icon.
    e.m_ask_on_exit = 1;
    msgs.answers = {vorn::kAnswerNo, vorn::kAnswerYes};
    frame().close();
    EXPECT_TRUE(msgs.saw("exit or not"));
    EXPECT_EQ(frame().m_quit_posted, 0);
    frame().OnTrayShow();
    frame().OnAppExit();
    EXPECT_EQ(frame().m_quit_posted, 1);
    EXPECT_FALSE(frame().m_tray->isVisible());

    // The tray's exit.
    ASSERT_EQ(start(), 1);
    frame().OnTrayExit();
    EXPECT_EQ(frame().m_quit_posted, 1);
    EXPECT_EQ(frame().m_quit_code, 0);
    EXPECT_FALSE(frame().m_tray->isVisible());
}

// Without a system tray a hidden window could not be reached again: the tray menu's commands
// are in the File menu, and closing follows the exit rule with the question always asked in
// mode 0; No leaves the window as it is, never hidden nor minimised.
TEST_F(UiTest, WithoutATrayTheWindowStaysReachable) {
    Cengine& e = theEngine;
    CMainFrame::s_tray_override = 0;
    e.m_ask_on_exit = 0;
    for (int lang : {1, 2}) {
        e.m_language = lang;
        ASSERT_EQ(start(), 1);
        QMenu* file = frame().m_top_menus[0];
        frame().update_menu(file);
        QList<QAction*> items = file->actions();
        ASSERT_GE(items.size(), 3);
        EXPECT_EQ(items[items.size() - 4]->data().toInt(), 57665);  // after "exit" and a separator
        EXPECT_EQ(items[items.size() - 2]->text(), lang == 1 ? qs("显示 vorn窗口") : "show window");
        EXPECT_EQ(items.back()->text(), lang == 1 ? qs("exit 退出  vorn") : "exit  vorn");
    }
    struct Case {
        int mode, language, answer;
        const char* question;  // nullptr: none asked
        bool quits;
    } cases[] = {
        {0, 2, vorn::kAnswerNo, "exit or not", false},
        {0, 1, vorn::kAnswerNo, "是否要退出软件", false},
        {0, 2, vorn::kAnswerYes, "exit or not", true},
        {1, 2, vorn::kAnswerNo, nullptr, true},
    };
    for (const Case& c : cases) {
        for (bool by_exit : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " answer " << c.answer << " exit " << by_exit);
            e.m_instance_mode = 1;  // the lock of mode 0 would refuse the next start in this process
            e.m_language = c.language;
            ASSERT_EQ(start(), 1);
            e.m_instance_mode = c.mode;
            msgs.shown.clear();
            msgs.answers = {c.answer};
            if (by_exit) frame().run_command(57665);
            else frame().close();
            EXPECT_EQ(msgs.saw(c.question ? c.question : "exit or not"), c.question != nullptr);
            EXPECT_EQ(frame().m_quit_posted, c.quits ? 1 : 0);
            if (!c.quits) {
                EXPECT_TRUE(frame().isVisible());
                EXPECT_FALSE(frame().isMinimized());
            }
        }
    }
    // "show window" and a language-0 rebuild keeping the two items; "exit vorn" ends the program.
    e.m_instance_mode = 1;
    ASSERT_EQ(start(), 1);
    frame().m_file_tray_items[0]->trigger();
    EXPECT_TRUE(frame().isVisible());
    e.m_language = 0;
    frame().ApplyMenuLanguage(1);
    ASSERT_NE(frame().m_file_tray_items[1], nullptr);
    EXPECT_EQ(frame().m_top_menus[0]->actions().back(), frame().m_file_tray_items[1]);
    frame().m_file_tray_items[1]->trigger();
    EXPECT_EQ(frame().m_quit_posted, 1);

    // With a tray the File menu ends with "exit".
    e.m_instance_mode = 1;
    CMainFrame::s_tray_override = 1;
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(frame().m_top_menus[0]->actions().back()->data().toInt(), 57665);
    EXPECT_EQ(frame().m_file_tray_items[0], nullptr);
}

TEST_F(UiTest, ExitSendsInitTwoWhileTheLinkIsUp) {
    Cengine& e = theEngine;
    vorn_test::use_test_local_address();
    uint32_t ip = vorn_test::test_ip(10);
    vorn_test::put_address(e.m_machine_ip, ip);
    vorn_test::MachineSim::Options o;
    o.base_ip = ip;
    vorn_test::MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    e.m_port = 5001;
    e.m_instance_mode = 1;  // closing exits at once
    ASSERT_EQ(start(), 1);
    ASSERT_EQ(e.send_machine_text("cmd(1002)", 0), 0);
    ASSERT_TRUE(sim.wait_requests(1, vorn_test::kLoopbackWaitMs));
    ASSERT_EQ(e.m_sock_connected, 1);
    frame().close();
    ASSERT_TRUE(sim.wait_requests(2, vorn_test::kLoopbackWaitMs));
    auto reqs = sim.requests();
    EXPECT_EQ(reqs.back().text, "init2");
    EXPECT_EQ(reqs.back().bytes, 6u);
    EXPECT_EQ(e.m_sock_connected, 0);
    EXPECT_EQ(frame().m_quit_posted, 1);
    EXPECT_FALSE(frame().m_tray->isVisible());

    // With the link down nothing is sent.
    ASSERT_EQ(start(), 1);
    frame().close();
    EXPECT_EQ(sim.requests().size(), reqs.size());
    e.close_all_links();
}

// A label job leaves the polls on: they went on after the exit had let go of the link, so
// the next one connected again, and a machine that refused it showed a connect error as the
// program ended. The polls now end before the link is let go, and "init2" is the last word.
TEST_F(UiTest, ExitEndsThePollsBeforeLettingGoOfTheLink) {
    Cengine& e = theEngine;
    vorn_test::use_test_local_address();
    const uint32_t ip = vorn_test::test_ip(11);
    vorn_test::put_address(e.m_machine_ip, ip);
    vorn_test::MachineSim::Options o;
    o.base_ip = ip;
    vorn_test::MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    e.m_port = 5001;
    e.m_instance_mode = 1;  // closing exits at once
    e.m_ask_on_exit = 0;    // the board is read from the machine, not from a local program
    set_program_worker_calls(nullptr);  // the program's own polls
    ASSERT_EQ(start(), 1);
    e.m_feedback = 1;  // as the label start sets it
    auto polls = [&sim] {
        size_t n = 0;
        for (const auto& r : sim.requests()) n += r.text == "que1(7)";
        return n;
    };
    ASSERT_TRUE(sim.wait_until([](const auto& rs) {
        for (const auto& r : rs)
            if (r.text == "que1(7)") return true;
        return false;
    }, vorn_test::kLoopbackWaitMs));
    ASSERT_TRUE(frame().polling());
    frame().close();
    EXPECT_FALSE(frame().polling());
    const size_t polled = polls();
    const auto reqs = sim.requests();
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(reqs.back().text, "init2");
    EXPECT_EQ(e.m_sock_connected, 0);
    // Nothing more reaches the machine as the window goes.
    app.reset();
    EXPECT_EQ(polls(), polled);
    EXPECT_EQ(sim.requests().size(), reqs.size());
    e.m_feedback = 0;
    e.close_all_links();
}

TEST_F(UiTest, SecondInstanceRefusedPerMachineNumber) {
    Cengine& e = theEngine;
    e.m_instance_mode = 0;
    e.m_machine_ip[2] = 0;
    e.m_monitor_plt = 1;
    int held;
    long holder;
    // Another process holds machine number 0 (an open file description of its own).
    ASSERT_EQ(instance_lock_acquire(instance_lock_path(e), &held, &holder), InstanceLock::acquired);
    ASSERT_EQ(start(), 1);
    EXPECT_TRUE(msgs.saw("already open: only one can run"));
    EXPECT_EQ(frame().m_quit_posted, 1);
    EXPECT_EQ(e.m_monitor_plt, 0);
    EXPECT_EQ(view().m_refused, 1);

    // Another machine number runs.
    e.m_machine_ip[2] = 5;
    msgs.shown.clear();
    ASSERT_EQ(start(), 1);
    EXPECT_FALSE(msgs.saw("already open: only one can run"));
    EXPECT_EQ(frame().m_quit_posted, 0);
    EXPECT_GE(view().m_instance_fd, 0);

    // Instance mode 1 takes no lock at all.
    instance_lock_release(held);
    e.m_instance_mode = 1;
    e.m_machine_ip[2] = 9;
    ASSERT_EQ(start(), 1);
    EXPECT_FALSE(vorn::file_exists(instance_lock_path(e)));
}

// Finds the prompt the frame opened and fills it as an operator would.
void answer_next_prompt(std::function<void(ParamForm&)> fill) {
    QTimer::singleShot(0, [fill] {
        auto* form = qobject_cast<ParamForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        fill(*form);
        form->accept();
    });
}

TEST_F(UiTest, EveryPromptKindReachesTheSettings) {
    Cengine& e = theEngine;
    ASSERT_EQ(start(), 1);
    double* targets[8] = {&e.m_concave_st1, &e.m_concave_st2, &e.m_concave_st3, &e.m_concave_sb1,
                          &e.m_concave_sb2, &e.m_concave_sb3, &e.m_concave_hole_dx, &e.m_concave_hole_dy};
    std::unique_ptr<Cpar> kinds[8] = {std::make_unique<Cpar1>(), std::make_unique<Cpar2>(), std::make_unique<Cpar3>(),
                                      std::make_unique<Cpar4>(), std::make_unique<Cpar5>(), std::make_unique<Cpar6>(),
                                      std::make_unique<Cpar7>(), std::make_unique<Cpar8>()};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(testing::Message() << "Cpar" << k + 1);
        CvornDoc::Command c;
        c.dialog = kinds[k].get();
        for (int i = 0; i <= k; ++i) {
            *targets[i] = 0;
            c.values.push_back({targets[i], nullptr, CvornDoc::IntStore::truncate, false, 0, "值", "value"});
        }
        c.checks = {{"", "only selected", 0}};
        size_t shown = 0;
        answer_next_prompt([k, &shown](ParamForm& form) {
            ASSERT_EQ(form.value_edits.size(), size_t(k + 1));
            for (int i = 0; i <= k; ++i) {
                EXPECT_EQ(form.value_labels[i]->text(), "value");
                form.value_edits[i]->setText(QString::number(-1.5 * (i + 1)));
            }
            for (bool hidden : form.check_hidden) shown += !hidden;
        });
        EXPECT_EQ(app->m_doc->RunCommand(c), 0);
        EXPECT_EQ(shown, 1u);  // only the captioned box
        for (int i = 0; i <= k; ++i) EXPECT_EQ(*targets[i], -1.5 * (i + 1));
    }
    EXPECT_TRUE(vorn::file_exists(e.m_exe_dir + "xparam.dat"));
}

TEST_F(UiTest, SendToSeveralPrompt) {
    Cengine& e = theEngine;
    e.m_several_first_ip = 0;
    e.m_send_to_several = 0;
    ASSERT_EQ(start(), 1);
    answer_next_prompt([](ParamForm& form) {
        EXPECT_EQ(form.value_edits[0]->text(), "252");  // last octet of head 1
        EXPECT_EQ(form.value_labels[1]->text(), "machine count");
        EXPECT_EQ(form.windowTitle(), "is send several");  // once "Dialog": the frame runs it
        form.value_edits[0]->setText("250");
        form.value_edits[1]->setText("5");
        form.check_boxes[0]->setChecked(true);
    });
    frame().run_command(57664);
    EXPECT_EQ(e.m_several_first_ip, 250);
    EXPECT_EQ(e.m_several_count, 5);
    EXPECT_EQ(e.m_several_pick_from_list, 1);
    EXPECT_EQ(e.m_send_to_several, 1);

    // 250 + 6 is refused and the switch stays off.
    e.m_send_to_several = 0;
    answer_next_prompt([](ParamForm& form) { form.value_edits[1]->setText("6"); });
    frame().run_command(57664);
    EXPECT_TRUE(msgs.saw("250+6>=255"));
    EXPECT_EQ(e.m_send_to_several, 0);

    // A text that is not a number keeps the form open.
    vorn::ParamDialog d;
    d.values = {1.0};
    d.value_captions = {"x"};
    ParamForm form(d);
    form.value_edits[0]->setText("abc");
    QTimer::singleShot(0, [] {
        if (auto* w = QApplication::activeModalWidget()) w->close();
    });
    form.accept();
    EXPECT_EQ(d.values[0], 1.0);
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(UiTest, ParamFormHidesUncaptionedControls) {
    Cpar1 d;
    d.note = "note line";
    d.values[0] = 3.5;
    ParamForm form(d);
    EXPECT_TRUE(form.value_hidden[0]);
    EXPECT_EQ(form.note->text(), "note line");
    for (bool h : form.check_hidden) EXPECT_TRUE(h);
    form.accept();
    EXPECT_EQ(d.values[0], 3.5);  // the hidden edit returns its preset

    Cpar4 t;
    t.title = "Size";
    EXPECT_EQ(ParamForm(t).windowTitle(), "Size");
    Cpar4 untitled;
    EXPECT_EQ(ParamForm(untitled).windowTitle(), "Dialog");
}

}  // namespace

namespace {

// A message raised before any window exists waits and is shown once one does.
TEST_F(UiTest, EarlyMessagesAreShownOnceTheWindowExists) {
    vorn::set_message_sink(nullptr);
    vorn::take_queued_messages();
    vorn::message_box("Couldn't create log directory.", vorn::kMsgWarning);
    EXPECT_FALSE(msgs.saw("Couldn't create log directory."));
    ASSERT_EQ(start(), 1);
    vorn::set_message_sink(&msgs);
    deliver_queued_messages(false);
    EXPECT_TRUE(msgs.saw("Couldn't create log directory."));
    EXPECT_TRUE(vorn::take_queued_messages().empty());
}

}  // namespace

namespace {

TEST_F(UiTest, TrayMenuAndTemporaryFolder) {
    Cengine& e = theEngine;
    e.m_language = 1;
    ASSERT_EQ(start(), 1);
    emit frame().m_tray_menu->aboutToShow();
    EXPECT_EQ(frame().m_tray_menu->actions()[0]->text(), qs("显示 vorn窗口"));
    EXPECT_EQ(frame().m_tray_menu->actions()[2]->text(), qs("exit 退出  vorn"));
    e.m_language = 3;
    emit frame().m_tray_menu->aboutToShow();
    EXPECT_EQ(frame().m_tray_menu->actions()[0]->text(), "show window");

    // Run from a temporary folder: refused, no timers, the start file is not opened.
    const std::string home = e.m_exe_dir;
    e.m_exe_dir = home + "AppData/Local/TEMP/x/";
    ASSERT_EQ(start({"a.plt"}), 0);  // the start file does not exist either
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(view().m_refused, 2);
    EXPECT_FALSE(view().m_timer1.isActive());
    // In the folder's language (English here), as every refusal.
    EXPECT_TRUE(msgs.saw("the program folder must not lie in a \\Temp\\ folder: unpack vorn first and open it there\n\n" +
                         e.m_exe_dir));
    EXPECT_EQ(frame().m_quit_posted, 1);
    e.m_exe_dir = home;
}

TEST_F(UiTest, TallerViewKeepsTheDrawingAboveTheBottomEdge) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    CvornView* v = &view();
    double off = e.m_view_off_y;
    int h = v->height();
    v->resize(v->width(), h + 50);
    EXPECT_EQ(e.m_view_height, h + 50);
    EXPECT_EQ(e.m_view_width, v->width());
    EXPECT_EQ(e.m_view_off_y, off - 50);
}

// A message of several lines (the poll's error 001, which goes to the status line while its
// first box is open) keeps the status bar at one line and the view at its height; the line
// shows the first line and the whole message as its tooltip. A line of one stays as it is.
TEST_F(UiTest, StatusLineKeepsOneLineForAMessageOfSeveral) {
    ASSERT_EQ(start(), 1);
    auto* line = frame().findChild<QLabel*>("pane1");
    ASSERT_NE(line, nullptr);
    QApplication::processEvents();
    const int bar = frame().statusBar()->height(), view = frame().m_view->height();
    frame().set_pane(1, kConnectErrorEn);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(line->text().toStdString(), "error 001: connect error, ...");
    EXPECT_EQ(line->toolTip().toStdString(), kConnectErrorEn);
    EXPECT_EQ(frame().statusBar()->height(), bar);
    EXPECT_EQ(frame().m_view->height(), view);
    frame().set_pane(1, "read: 8 polylines");
    EXPECT_EQ(line->text().toStdString(), "read: 8 polylines");
    EXPECT_TRUE(line->toolTip().isEmpty());
}

// The panels settle after the first paint: a view neither zoomed nor moved since its fit fits
// the work area again when it gets lower, so its top edge stays in sight; a zoomed view keeps
// its scale.
TEST_F(UiTest, ViewAsFittedFitsAgainWhenItsHeightChanges) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    CvornView* v = &view();
    v->grab();  // a paint: the first fit
    ASSERT_EQ(e.m_fit_view, 0);
    const double fitted = e.m_view_scale;
    v->resize(v->width(), v->height() - 200);
    v->grab();
    EXPECT_LT(e.m_view_scale, fitted);
    EXPECT_GE(e.screen_y(e.m_work_y), 0);
    EXPECT_LE(e.screen_y(0), e.m_view_height);
    e.m_view_scale *= 2;  // the operator zooms in
    const double zoomed = e.m_view_scale;
    v->resize(v->width(), v->height() - 50);
    v->grab();
    EXPECT_EQ(e.m_view_scale, zoomed);
}

}  // namespace

namespace {

// A start in instance mode 2 closes the running instance of its machine number and takes
// the number over; in a mode other than 0, 1 and 2 a running instance changes nothing.
TEST_F(UiTest, InstanceModeTwoTakesTheMachineNumberOver) {
    Cengine& e = theEngine;
    e.m_machine_ip[2] = 3;
    const std::string path = instance_lock_path(e);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fd;
        long holder;
        instance_lock_acquire(path, &fd, &holder);
        char c = 1;
        if (::write(ready[1], &c, 1) != 1) ::_exit(2);
        for (;;) ::pause();  // until the newer start closes this one
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    e.m_instance_mode = 3;
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(frame().m_quit_posted, 0);
    EXPECT_EQ(view().m_instance_fd, -1);  // the other instance still holds it

    e.m_instance_mode = 2;
    ASSERT_EQ(start(), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_GE(view().m_instance_fd, 0);
    EXPECT_EQ(frame().m_quit_posted, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A notice box left open when the window goes reports its closing to the window's gate of open
// notices; the gate is a member of the window, so the box must go before the members do.
TEST_F(UiTest, NoticeBoxOpenWhenTheWindowGoesClosesBeforeTheWindowsMembers) {
    ASSERT_EQ(start(), 1);
    frame().show("a notice still open at the end", vorn::kMsgNotice);
    qt_app().processEvents();
    ASSERT_FALSE(frame().findChildren<QMessageBox*>().isEmpty());
    app.reset();
}

}  // namespace
