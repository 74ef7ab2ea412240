// The engine as the program starts it: every test starts on an empty program folder of its own,
// so theEngine was built on nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/message.h"

using vorn::dir_exists;
using vorn::file_exists;

// The fixed values hold only because nothing was there to read: a folder with saved parameters or
// flows would load those instead, as the later tests in this file do.
TEST(EngineStart, EmptyHomeGivesDefaultsAndOneFlowRow) {
    const std::string home = vorn::program_dir();
    EXPECT_EQ(theEngine.m_exe_dir, home);
    EXPECT_EQ(theEngine.m_near_dist, 0.2);
    EXPECT_EQ(theEngine.m_work_x, 2400);

    // ASSERT stops the test when flow 0 has no row, so the three reads of row 0 below never look
    // at an unset entry.
    ASSERT_EQ(theEngine.m_flows[0].rows, 1);
    EXPECT_EQ(theEngine.m_flows[0].code[0], 1097);
    EXPECT_EQ(theEngine.m_flows[0].checked[0], 1);
    EXPECT_EQ(theEngine.m_flows[0].param[0], 0.0);
    for (int t = 1; t < 10; ++t) EXPECT_EQ(theEngine.m_flows[t].rows, 0) << t;
    // The start writes the flow file and its backup straight away, so a later start has both to
    // read even when no flow was ever edited.
    EXPECT_TRUE(file_exists(home + "oplist.dat"));
    EXPECT_TRUE(file_exists(home + "oplist.bak"));
    EXPECT_TRUE(file_exists(home + "lang.ini"));

    for (const char* d : {"file/", "file/old/", "prfile/", "usbfile/", "logfile/", "pdf/"})
        EXPECT_TRUE(dir_exists(home + d)) << d;
    for (char d = '0'; d <= '9'; ++d) EXPECT_TRUE(dir_exists(home + "prfile/" + d)) << d;
    EXPECT_FALSE(dir_exists(home + "mfile/"));  // the old-PCE folder is made when first used

    EXPECT_EQ(theEngine.m_monitor_dir, home + "file/");
    EXPECT_EQ(theEngine.m_old_dir, home + "file/old/");
    EXPECT_EQ(theEngine.m_monitor_masks[0], home + "file/*.plt");
    EXPECT_EQ(theEngine.m_monitor_masks[9], home + "file/*.*");
    EXPECT_EQ(theEngine.m_log_picture, home + "logfile/00000.bmp");
    EXPECT_EQ(theEngine.m_pdf_dir, home + "pdf/");
}

// Each folder setting has two forms. The stored path gains a closing backslash, while the resolved
// directory uses forward slashes and is absolute: ".\proj" becomes home + "proj/".
TEST(EngineStart, FolderSettingsResolve) {
    const std::string home = vorn::program_dir();
    theEngine.m_monitor_path = home + "hot";  // absolute, no trailing separator
    theEngine.m_projector_path = ".\\proj";  // relative, Windows form
    vorn::RecordingSink sink;
    vorn::set_message_sink(&sink);
    theEngine.make_working_dirs();
    // The engine's message code holds a plain pointer to the local sink, so it must be cleared
    // before the sink goes out of scope.
    vorn::set_message_sink(nullptr);
    EXPECT_EQ(theEngine.m_monitor_path, home + "hot\\");
    EXPECT_EQ(theEngine.m_monitor_dir, home + "hot/");
    EXPECT_TRUE(dir_exists(home + "hot/old"));
    EXPECT_EQ(theEngine.m_projector_dir, home + "proj/");
    EXPECT_TRUE(dir_exists(home + "proj/9"));
    EXPECT_TRUE(sink.shown.empty());
}

// A working folder that cannot be made (a regular file stands where its parent should be) is
// named with the system's reason, once, in the language of the settings: the folders inside it
// fail for the same reason and say nothing more.
TEST(EngineStart, FolderThatCannotBeMadeIsNamedOnceWithTheReason) {
    const std::string home = vorn::program_dir();
    ASSERT_TRUE(vorn::write_file_atomic(home + "blocker", "x"));
    const std::string blocked = home + "blocker\\";
    struct Case {
        // A pointer to member lets one loop put the same blocked path into four different
        // settings.
        std::string Cengine::*setting;
        const char* folder;  // below the blocker
        const char* en;
        const char* zh;
    };
    const Case cases[] = {
        {&Cengine::m_monitor_path, "hot/", "cannot make the folder ", "不能创建文件夹 "},
        {&Cengine::m_projector_path, "proj/", "cannot make the folder ", "不能创建文件夹 "},
        {&Cengine::m_usb_path, "usb/", "cannot make the folder ", "不能创建文件夹 "},
        {&Cengine::m_log_path, "log/", "cannot make the log folder ", "不能创建日志文件夹 "},
    };
    // Copied into a string at once, because strerror may reuse its buffer on a later call. Taking
    // the text from the system keeps the test independent of the platform's wording.
    const std::string reason = std::strerror(ENOTDIR);
    for (const Case& c : cases) {
        for (int language : {2, 0}) {
            SCOPED_TRACE(std::string(c.folder) + (language ? " english" : " chinese"));
            Cengine& e = theEngine;
            const std::string kept = e.*c.setting;
            e.*c.setting = blocked + c.folder;
            e.m_language = language;
            vorn::RecordingSink sink;
            vorn::set_message_sink(&sink);
            e.make_working_dirs();
            vorn::set_message_sink(nullptr);
            // Setting and language go back before the first ASSERT, which would leave the
            // function. The converter check after the loop also needs them restored, since it
            // expects exactly one message.
            e.*c.setting = kept;
            e.m_language = 2;
            ASSERT_EQ(sink.shown.size(), 1u);
            // The setting was written with a backslash, but the message names the resolved folder,
            // such as home + "blocker/hot/", followed by the reason.
            EXPECT_EQ(sink.shown[0].text, (language ? c.en : c.zh) + home + "blocker/" + c.folder + ": " + reason);
            EXPECT_EQ(sink.shown[0].style, vorn::kMsgWarning);
        }
    }
    // The converter folder has no setting: a file in its place stops it.
    std::filesystem::remove_all(home + "pdf");
    // Here the file has the very name of the wanted folder, so the reason is EEXIST; above, a file
    // stood in the middle of the path and gave ENOTDIR.
    ASSERT_TRUE(vorn::write_file_atomic(home + "pdf", "x"));
    vorn::RecordingSink sink;
    vorn::set_message_sink(&sink);
    theEngine.make_working_dirs();
    vorn::set_message_sink(nullptr);
    std::filesystem::remove(home + "pdf");
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "cannot make the folder " + home + "pdf/: " + std::strerror(EEXIST));
    // A failure is not remembered: once the file is gone, the same call makes the folder.
    theEngine.make_working_dirs();
    EXPECT_TRUE(dir_exists(home + "pdf/"));
}

TEST(EngineStart, SecondStartReadsWhatTheFirstSaved) {
    theEngine.m_near_dist = 0.35;
    theEngine.m_work_x = 3000;
    ASSERT_EQ(theEngine.save_params(0), 0);
    // No save follows this call, so the second engine can see the row only if flow_add writes the
    // flow file itself. Row 0 is the default 1097, which puts the new code at index 1.
    ASSERT_EQ(theEngine.flow_add(4001, 1.5), 0);

    auto second = std::make_unique<Cengine>();
    EXPECT_EQ(second->m_near_dist, 0.35);
    EXPECT_EQ(second->m_work_x, 3000);
    ASSERT_EQ(second->m_flows[0].rows, 2);
    EXPECT_EQ(second->m_flows[0].code[1], 4001);
    EXPECT_EQ(second->m_flows[0].param[1], 1.5);
}

TEST(EngineStart, DamagedFlowFileFallsBackToTheBackup) {
    const std::string home = vorn::program_dir();
    ASSERT_EQ(theEngine.flow_add(1005, 0.0), 0);  // both files now hold 1097, 1005
    ASSERT_TRUE(vorn::write_file_atomic(home + "oplist.dat", "short"));
    vorn::RecordingSink sink;
    vorn::set_message_sink(&sink);
    auto second = std::make_unique<Cengine>();
    vorn::set_message_sink(nullptr);
    // Two rows tell the backup from the defaults: a fallback to defaults would give the single row
    // 1097.
    ASSERT_EQ(second->m_flows[0].rows, 2);
    EXPECT_EQ(second->m_flows[0].code[1], 1005);
}

TEST(EngineStart, EncoderLookup) {
    unsigned char id[16];
    // The fill pattern makes a write on the failing path visible; a failed lookup must leave the
    // caller's id as it was.
    std::fill(std::begin(id), std::end(id), 0xAB);
    EXPECT_EQ(theEngine.get_encoder_clsid("image/none", id), -1);
    EXPECT_EQ(id[0], 0xAB);  // untouched
    EXPECT_GE(theEngine.get_encoder_clsid("image/bmp", id), 0);
    unsigned char again[16];
    theEngine.get_encoder_clsid("image/bmp", again);
    EXPECT_EQ(std::memcmp(id, again, 16), 0);
}
