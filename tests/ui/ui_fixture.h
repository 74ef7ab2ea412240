// The application under Qt's offscreen platform: one QApplication per test process, the
// engine's settings set per test before the application starts, messages recorded.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QSet>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/ui/main_frame.h"
#include "app/ui/vorn_app.h"
#include "engine/engine.h"
#include "languages.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "program/ui/windows.h"
#include "view/vorn_view.h"
#include "app/worker.h"

// The size of the offscreen screen; a test that needs another sets it before its first start
// (each test runs in a process of its own).
// Once a modal dialog of type T is up, hands it to drive; a missing one fails the test.
template <class T>
void when_shown(bool* driven, std::function<void(T&)> drive) {
    QTimer::singleShot(0, [driven, drive] {
        auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no dialog";
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        drive(*dlg);
        *driven = true;
    });
}

// Runs fill on the next dialog of type T that the frame opens.
template <class T>
void fill_next_dialog(std::function<void(T&)> fill) {
    QTimer::singleShot(0, [fill] {
        auto* form = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        fill(*form);
    });
}

inline QSize& test_screen_size() {
    static QSize size(2560, 1600);
    return size;
}

inline QApplication& qt_app() {
    static int argc = 1;
    static char name[] = "vorn_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // A screen large enough for the scaled window and for the longest menu unscrolled.
        const std::string config = theEngine.m_exe_dir + "offscreen.json";
        const QSize size = test_screen_size();
        vorn::write_file_atomic(config, R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": )" +
                                            std::to_string(size.width()) + R"(, "height": )" +
                                            std::to_string(size.height()) +
                                            R"(, "logicalDpiX": 96, "logicalDpiY": 96, "dpr": 1}]})");
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
        auto* a = new QApplication(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        return a;
    }();
    return *app;
}

// Qt keeps the file dialogs' last folder for the life of the process: each test's dialogs start
// in its own program folder, not where the test before left them (in /proc, a dialog that reads
// the files to tell their type blocks).
inline void start_file_dialogs_in(const std::string& folder) {
    QFileDialog d(nullptr, QString(), QString::fromStdString(folder));
}

class UiTest : public testing::Test {
protected:
    void SetUp() override {
        qt_app();
        start_file_dialogs_in(theEngine.m_exe_dir);
        // The window's worker thread polls no machine here; the simulator tests talk to it directly.
        WorkerCalls quiet;
        quiet.sleep_ms = [](int ms) { vorn::sleep_ms(ms); };
        set_program_worker_calls(&quiet);
        vorn::set_message_sink(&msgs);
        Cengine& e = theEngine;
        e.m_language = 2;
        e.m_instance_mode = 1;  // no lock unless a test asks for one
        e.m_layout_vertical = 0;
        e.m_show_machine_window = 1;
        e.m_show_toolbar1 = 1;
        e.m_show_toolbar2 = 1;
        e.m_show_menu = 1;
        e.m_ui_scale_setting = 0;
        e.m_ui_scale_index = 0;
        e.m_ui_factor = 1.0;
        e.m_beams = 0;
        CMainFrame::s_tray_override = 1;  // a desktop with a tray unless a test says otherwise
    }
    void TearDown() override {
        vorn_test::expect_no_chinese_in_english(msgs);
        app.reset();
        vorn::set_operator(nullptr);
        vorn::set_status_sink(nullptr);
        vorn::set_message_sink(nullptr);
    }
    // Starts the application with these arguments; the frame is app->m_frame.
    int start(const std::vector<std::string>& args = {}) {
        // The windows as the program's entry puts them together.
        put_windows_together();
        app = std::make_unique<CvornApp>();
        int r = app->InitInstance(args);
        qt_app().processEvents();
        return r;
    }
    CMainFrame& frame() { return *app->m_frame; }
    // The frame knows its view only through the window kit; the tests read the view's own state.
    CvornView& view() { return *static_cast<CvornView*>(frame().m_view); }

    vorn::RecordingSink msgs;
    std::unique_ptr<CvornApp> app;
};

// Answers the next file dialog: check sees it, then it is accepted with path, or cancelled
// when path is empty.
inline void answer_file_dialog(std::function<void(QFileDialog&)> check, const std::string& path) {
    QTimer::singleShot(0, [check, path] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no file dialog";
            if (auto* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        check(*d);
        if (path.empty()) {
            d->reject();
            return;
        }
        d->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(d)->accept();  // the dialog's own accept checks the name
    });
}

// "lang.ini" in the program folder with this text (UTF-16LE, as the language file is stored);
// nullptr: no file. True when written.
inline bool use_lang_ini(const char* text) {
    const std::string ini = theEngine.m_exe_dir + "lang.ini";
    std::filesystem::remove(ini);
    return !text || vorn::write_file_atomic(ini, "\xFF\xFE" + vorn::utf8_to_utf16le(text));
}

// The number of distinct colours in a picture: a window whose text did not render shows
// hardly more than its background.
inline int colour_count(const QImage& img) {
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) seen.insert(img.pixel(x, y));
    return seen.size();
}
