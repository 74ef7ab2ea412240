// What an operator meets on the first day: Qt's own texts in the interface language, the
// caption naming the program and the drawing after every open, and a folder the desktop
// cannot show reported by name.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/files.h"
#include "ui_fixture.h"
#include "view/vorn_view.h"

namespace {

bool has_cjk(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

// The "Look in" caption of the open dialog the frame shows, read while it is open.
QString look_in_caption(CMainFrame& frame) {
    QString caption;
    QTimer::singleShot(0, [&caption] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        if (auto* label = dlg->findChild<QLabel*>("lookInLabel")) caption = label->text();
        dlg->reject();
    });
    vorn::FileDialog d;
    d.filter = "plt Files (*.plt)";
    frame.choose_file(d);
    return caption;
}

// Languages 0 and 1 are Chinese, 2 English, 3 the system's (the tests' "C": English).
TEST_F(UiTest, QtOwnTextsFollowTheInterfaceLanguage) {
    Cengine& e = theEngine;
    e.m_language = 0;
    ASSERT_EQ(start(), 1);
    const QString zh = look_in_caption(frame());
    EXPECT_TRUE(has_cjk(zh)) << zh.toStdString();
    EXPECT_TRUE(has_cjk(QCoreApplication::translate("QPlatformTheme", "Cancel")));

    struct Case {
        int language;
        bool chinese;
    } cases[] = {{2, false}, {1, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        e.m_language = c.language;
        frame().ApplyMenuLanguage(1);  // as the options dialogs do when the language changed
        EXPECT_EQ(has_cjk(look_in_caption(frame())), c.chinese);
    }
}

// The caption names the program file that runs and the drawing on show; an open that fails
// leaves the drawing, and the caption keeps naming it.
TEST_F(UiTest, CaptionFollowsEveryOpen) {
    ASSERT_EQ(start(), 1);
    const std::string good = theEngine.m_exe_dir + "square.plt", gone = theEngine.m_exe_dir + "gone.plt";
    ASSERT_TRUE(vorn::write_file_atomic(good, "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;"));
    vorn::ScriptedOperator op;
    vorn::set_operator(&op);
    auto open = [&](const std::string& path) {
        op.files.push_back([path](vorn::FileDialog& d) {
            d.chosen = {path};
            return 1;
        });
        frame().m_doc->OnCommand(57601);
        frame().update_title();
    };
    const QString program = " - " + QCoreApplication::applicationFilePath() + " version 2025-12-21";
    open(good);
    EXPECT_EQ(frame().windowTitle(), "square.plt" + program);
    ASSERT_FALSE(theEngine.m_pieces.empty());
    open(gone);  // removed after it was chosen
    EXPECT_FALSE(theEngine.m_pieces.empty());
    EXPECT_EQ(frame().windowTitle(), "square.plt" + program);
    // Saved under another name, the drawing on show is that file.
    const std::string saved = theEngine.m_exe_dir + "saved.pce";
    op.files.push_back([saved](vorn::FileDialog& d) {
        d.chosen = {saved};
        return 1;
    });
    frame().m_doc->OnCommand(57603);
    frame().update_title();
    ASSERT_TRUE(vorn::file_exists(saved));
    EXPECT_EQ(frame().windowTitle(), "saved.pce" + program);
    // A new drawing has no name yet.
    frame().m_doc->OnCommand(57600);
    frame().update_title();
    EXPECT_TRUE(theEngine.m_pieces.empty());
    EXPECT_EQ(frame().windowTitle(), "  " + program.mid(1));
    // A dropped file is the drawing on show.
    view().OnDropFiles(good);
    frame().update_title();
    EXPECT_EQ(frame().windowTitle(), "square.plt" + program);
    vorn::set_operator(&frame());
}

// With no opener installed, or one that finds no program for folders, the operator is told
// which folder could not be shown; an opener that shows it says nothing.
TEST_F(UiTest, FolderThatCannotBeShownIsNamed) {
    const std::string bin = theEngine.m_exe_dir + "bin";
    std::filesystem::create_directories(bin);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.c_str(), 1);
    ASSERT_EQ(start(), 1);
    struct Case {
        const char* opener;  // nullptr: none installed
        bool told;
    } cases[] = {{nullptr, true}, {"#!/bin/sh\nexit 3\n", true}, {"#!/bin/sh\nexit 0\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener ? c.opener : "none");
        const std::string opener = bin + "/xdg-open";
        std::filesystem::remove(opener);
        if (c.opener) {
            ASSERT_TRUE(vorn::write_file_atomic(opener, c.opener));
            ::chmod(opener.c_str(), 0755);
        }
        msgs.shown.clear();
        frame().run_command(33164);  // File > "open log dir"
        EXPECT_EQ(msgs.saw("the folder could not be shown: " + theEngine.m_log_dir), c.told);
    }
    ::setenv("PATH", old_path.c_str(), 1);
}

}  // namespace
