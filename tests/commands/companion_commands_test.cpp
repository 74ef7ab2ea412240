// The Industry menu's companion programs, picture, camera, pen-rule and industry commands
// through the scripted operator: programs started in their folders and reaped, missing ones
// named, the picture's rotation and display kept or saved, the camera address checked, the
// stored pen rules applied, and the industry selection storing, saving and restarting.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "command_fixture.h"
#include "document_json.h"
#include "loopback.h"
#include "machine_sim.h"
#include "platform/files.h"
#include "platform/ticks.h"
#include "quit_watch.h"
#include "settings/industry_sel.h"
#include "settings/pen_dialogs.h"
#include "settings_bytes.h"

using vorn_test::MachineSim;
using vorn_test::SimRequest;

namespace {

class CompanionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        vorn::set_operator(&op);
        theEngine.m_param_prompt = 1;
        std::remove(settings_path().c_str());
        std::remove((theEngine.m_exe_dir + "xparam.bak").c_str());
    }
    void TearDown() override {
        theEngine.close_all_links();
        vorn::set_operator(nullptr);
        EngineTest::TearDown();
    }
    static std::string settings_path() { return theEngine.m_exe_dir + "xparam.dat"; }
    static bool saved() { return vorn::file_exists(settings_path()); }
    std::string last_message() const { return sink.shown.empty() ? "" : sink.shown.back().text; }
    // A value typed into the next one-value prompt (Cancel when cancel).
    void answer(double v, bool confirm = true) {
        op.prompts.push_back([v, confirm](vorn::ParamDialog& d) {
            d.values[0] = v;
            return confirm ? 1 : 0;
        });
    }
    // Reads a file the stand-in program writes, waiting for it up to two minutes (a loaded machine).
    static std::string wait_for_file(const std::string& path) {
        std::string s;
        for (int k = 0; k < 12000 && (s.empty() || s.back() != '\n'); ++k) {
            vorn::read_file(path, &s);
            if (s.empty() || s.back() != '\n') vorn::sleep_ms(10);
        }
        return s;
    }

    QuitWatch op;
    CvornDoc doc;
};

TEST_F(CompanionTest, EveryEntryIsBuilt) {
    for (int id : {33380, 33382, 33386, 33393, 33467, 33470, 33472, 33520, 33504}) EXPECT_TRUE(doc.HasCommand(id)) << id;
}

// A stand-in script at the program's place: started in its working folder (it writes that
// folder and its process id down), not waited for (it waits for the test), and reaped.
TEST_F(CompanionTest, ProgramsStartInTheirFoldersUnwaitedAndReaped) {
    struct Case {
        int id;
        const char* program;
        const char* folder;  // relative to the program folder
    };
    const Case cases[] = {
        {33380, "tool/mark64/mark_win64", "tool/mark64"},
        {33386, "tool/Qx_Img2Outline/Qx_Img2Outline", "tool/Qx_Img2Outline"},
        {33382, "projector1", ""},
    };
    const std::string home = theEngine.m_exe_dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string dir = home + c.folder;
        std::filesystem::create_directories(dir);
        const std::string out = home + "started.txt", go = home + "go";
        std::remove(out.c_str());
        std::remove(go.c_str());
        const std::string script = "#!/bin/sh\n"
                                   "printf '%s %s\\n' \"$(pwd -P)\" $$ > \"" + out + ".part\"\n"
                                   "mv \"" + out + ".part\" \"" + out + "\"\n"
                                   "n=0\n"
                                   "while [ ! -e \"" + go + "\" ] && [ $n -lt 12000 ]; do sleep 0.01; n=$((n+1)); done\n"
                                   "[ -e \"" + go + "\" ] || echo late > \"" + out + "\"\n";
        const std::string path = home + c.program;
        ASSERT_TRUE(vorn::write_file_atomic(path, script));
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);

        ASSERT_TRUE(doc.OnCommand(c.id));
        // The command came back while the program still waits for the go.
        EXPECT_FALSE(vorn::file_exists(go));
        const std::string line = wait_for_file(out);
        const size_t space = line.rfind(' ');
        ASSERT_NE(space, std::string::npos) << line;
        std::string want = std::filesystem::canonical(c.folder[0] ? dir : home).string();
        EXPECT_EQ(line.substr(0, space), want);
        const pid_t pid = std::stoi(line.substr(space + 1));
        ASSERT_TRUE(vorn::write_file_atomic(go, "1"));
        // Reaped once it ended: no zombie is left under that id.
        bool gone = false;
        for (int k = 0; k < 12000 && !gone; ++k) {
            gone = kill(pid, 0) == -1 && errno == ESRCH;
            if (!gone) vorn::sleep_ms(10);
        }
        EXPECT_TRUE(gone);
        EXPECT_TRUE(sink.shown.empty());
        EXPECT_EQ(op.redraws, 0);
    }
}

// A missing program and one that may not be run: the message with the full path, in the
// operator's language; nothing started.
TEST_F(CompanionTest, MissingOrNotExecutableProgramsAreNamed) {
    Cengine& e = theEngine;
    const std::string home = e.m_exe_dir;
    struct Case {
        int id;
        const char* program;
        const char* zh;
    };
    const Case cases[] = {
        {33380, "tool/mark64/mark_win64", "没找到软件, 请把软件放在tool文件夹下面\n\n"},
        {33386, "tool/Qx_Img2Outline/Qx_Img2Outline", "没找到软件, 请把软件放在tool文件夹下面\n\n"},
        {33382, "projector1", "没找到软件, 请把软件放在和vorn同一个文件夹下面\n\n"},
    };
    for (bool present : {false, true})
        for (const Case& c : cases)
            for (int lang : {2, 0}) {
                SCOPED_TRACE(c.program);
                SCOPED_TRACE(present);
                const std::string path = home + c.program;
                if (present) {
                    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                    ASSERT_TRUE(vorn::write_file_atomic(path, "#!/bin/sh\ntouch ran\n"));
                    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
                }
                e.m_language = lang;
                sink.shown.clear();
                doc.OnCommand(c.id);
                ASSERT_EQ(sink.shown.size(), 1u);
                EXPECT_EQ(sink.shown[0].text, (lang ? std::string("this tool is not installed: its program is looked for at\n\n") : std::string(c.zh)) + path);
            }
    // A folder of the program's name is no program either.
    std::filesystem::create_directories(home + "projector1.d");
    std::filesystem::remove(home + "projector1");
    std::filesystem::create_directories(home + "projector1");
    sink.shown.clear();
    doc.OnCommand(33382);
    EXPECT_EQ(sink.shown.size(), 1u);
}

// The rotation is kept for the next load without saving; the switch off only redraws.
TEST_F(CompanionTest, RotateTypeStoredUnsaved) {
    Cengine& e = theEngine;
    e.m_bmp_rotate_type = 0;
    answer(2.7);
    doc.OnCommand(33472);
    EXPECT_EQ(e.m_bmp_rotate_type, 2);
    EXPECT_FALSE(saved());
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].value_captions[0], "bmp rotate type");
    EXPECT_EQ(op.asked[0].note, " 0:0\n 1:90\n 2:180\n 3:270");
    EXPECT_EQ(op.redraws, 1);
    EXPECT_EQ(op.focus, 1);

    e.m_language = 0;
    answer(3, false);
    doc.OnCommand(33472);
    EXPECT_EQ(e.m_bmp_rotate_type, 2);
    EXPECT_EQ(op.asked[1].value_captions[0], "图片旋转方式");
    EXPECT_EQ(op.asked[1].note, " 0:不旋转\n 1:旋转90度\n 2:旋转180度\n 3:旋转270度");

    e.m_param_prompt = 0;
    doc.OnCommand(33472);
    EXPECT_EQ(op.asked.size(), 2u);
    EXPECT_EQ(op.redraws, 3);
    EXPECT_EQ(op.focus, 2);
}

// Below 100 the style is set with the reload request and saved; 100 or more clears the
// picture's registration points and keeps the style, unsaved.
TEST_F(CompanionTest, ShowStyleSavedOrCornersCleared) {
    Cengine& e = theEngine;
    e.m_bmp_show_style = 0;
    e.m_picture_reload.store(0);
    for (int k = 0; k < 40; ++k) e.m_bmp_corners_a[k] = k + 1, e.m_bmp_corners_b[k] = -k - 1;
    answer(2);
    doc.OnCommand(33467);
    EXPECT_EQ(e.m_bmp_show_style, 2);
    EXPECT_EQ(e.m_picture_reload.load(), 1);
    ASSERT_TRUE(saved());
    e.m_bmp_show_style = 0;
    ASSERT_EQ(e.load_params(0), 0);
    EXPECT_EQ(e.m_bmp_show_style, 2);
    EXPECT_EQ(op.asked[0].value_captions[0], "bmp show style");
    EXPECT_EQ(op.asked[0].note, "");

    std::remove(settings_path().c_str());
    e.m_picture_reload.store(0);
    answer(150);
    doc.OnCommand(33467);
    EXPECT_EQ(e.m_bmp_show_style, 2);
    EXPECT_EQ(e.m_picture_reload.load(), 0);
    for (int k = 0; k < 40; ++k) {
        EXPECT_EQ(e.m_bmp_corners_a[k], 0) << k;
        EXPECT_EQ(e.m_bmp_corners_b[k], 0) << k;
    }
    EXPECT_FALSE(saved());

    // Cancel and the switch off change nothing.
    e.m_language = 0;
    answer(3, false);
    doc.OnCommand(33467);
    EXPECT_EQ(op.asked[2].value_captions[0], "图片显示方式");
    EXPECT_EQ(op.asked[2].note, " 0:原始比例的原图\n 1:显示原图和机器幅面标识框\n 2:透视变换后的图\n 3:透视变换后充满幅面");
    e.m_param_prompt = 0;
    doc.OnCommand(33467);
    EXPECT_EQ(e.m_bmp_show_style, 2);
    EXPECT_FALSE(saved());
    EXPECT_EQ(op.asked.size(), 3u);
    EXPECT_EQ(op.redraws, 4);
}

// The work rectangle from a selected 4-point line, saved; a wrong selection is refused.
TEST_F(CompanionTest, BitmapWorkRectFromTheSelection) {
    Cengine& e = theEngine;
    e.m_bmp_show_style = 0;
    Cpiece p(make_pline({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}}, 1));
    e.add_piece(p);
    e.end_edit(1);
    e.reset_undo();
    doc.OnCommand(33470);
    // Nothing selected: the refusal names both ways of setting the rectangle.
    EXPECT_EQ(last_message(),
              "set bmp work rect takes one selected frame of 4 or 5 points ('bmp show style' 0 or 1), or two selected "
              "lines of 2 points ('bmp show style' 11; it is 0 now)");
    EXPECT_FALSE(saved());
    e.m_pieces[0]->select(1);
    e.end_edit(1);
    doc.OnCommand(33470);
    EXPECT_EQ(e.m_bmp_corners_a[6], 100);
    EXPECT_EQ(e.m_bmp_corners_b[6], 50);
    EXPECT_TRUE(saved());
    EXPECT_EQ(op.redraws, 2);
    EXPECT_EQ(op.focus, 2);
    EXPECT_FALSE(e.undo_available());
}

// Changed octets are stored and saved; unchanged ones save nothing; an address no machine can
// have is refused in both languages with nothing stored.
TEST_F(CompanionTest, CameraAddress) {
    Cengine& e = theEngine;
    auto type_ip = [this](std::vector<double> ip) {
        op.prompts.push_back([ip](vorn::ParamDialog& d) {
            d.values = ip;
            return 1;
        });
    };
    type_ip({10, 0, 0, 5});
    doc.OnCommand(33520);
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].values, (std::vector<double>{192, 168, 0, 123}));
    EXPECT_EQ(op.asked[0].value_captions, (std::vector<std::string>{"IP 1", "IP 2", "IP 3", "IP 4"}));
    EXPECT_EQ(e.m_camera_ip[0], 10);
    EXPECT_EQ(e.m_camera_ip[3], 5);
    ASSERT_TRUE(saved());
    e.m_camera_ip[0] = 0;
    ASSERT_EQ(e.load_params(0), 0);
    EXPECT_EQ(e.m_camera_ip[0], 10);

    std::remove(settings_path().c_str());
    type_ip({10, 0, 0, 4.95});  // + 0.1 makes it 5 again: unchanged
    doc.OnCommand(33520);
    EXPECT_FALSE(saved());

    struct Bad {
        std::vector<double> ip;
    };
    for (int lang : {2, 0})
        for (const Bad& b : {Bad{{300, 0, 0, 5}}, Bad{{10, -1, 0, 5}}, Bad{{10, 0, 0, 0}}, Bad{{10, 0, 0, 255}},
                             Bad{{10, 0, 0, 1e12}}}) {
            SCOPED_TRACE(b.ip[0]);
            e.m_language = lang;
            sink.shown.clear();
            type_ip(b.ip);
            doc.OnCommand(33520);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, lang ? "IP error" : "IP地址错误");
            EXPECT_EQ(e.m_camera_ip[0], 10);
            EXPECT_EQ(e.m_camera_ip[1], 0);
            EXPECT_EQ(e.m_camera_ip[3], 5);
            EXPECT_FALSE(saved());
        }
    EXPECT_EQ(op.asked.back().value_captions[0], "IP地址第1位数");
    // Cancel and the switch off leave it.
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 11;
        return 0;
    });
    doc.OnCommand(33520);
    e.m_param_prompt = 0;
    const size_t asked = op.asked.size();
    doc.OnCommand(33520);
    EXPECT_EQ(op.asked.size(), asked);
    EXPECT_EQ(e.m_camera_ip[0], 10);
    EXPECT_FALSE(saved());
}

// Without the prompt the stored rules give their pens, one undo step, nothing asked or saved;
// with it the rule dialog is asked first and OK saves.
TEST_F(CompanionTest, PartSpAppliesTheStoredRules) {
    Cengine& e = theEngine;
    for (int k = 0; k < 20; ++k) e.m_pen_rule_on[k] = 0;
    add_rect(0, 0, 10, 10, 1);
    add_rect(20, 0, 220, 200, 1);
    e.reset_undo();
    e.m_pen_rule_on[0] = 1;
    e.m_pen_rule_kind[0] = 2;  // by span
    e.m_pen_rule_min[0] = 0;
    e.m_pen_rule_max[0] = 50;
    e.m_pen_rule_closed[0] = 0;
    e.m_pen_rule_pen[0] = 6;
    e.m_param_prompt = 0;
    doc.OnCommand(33393);
    EXPECT_EQ(e.m_pieces[0]->at(0).sp, 6);
    EXPECT_EQ(e.m_pieces[1]->at(0).sp, 1);
    EXPECT_TRUE(op.asked.empty());
    EXPECT_TRUE(op.pen_rules_shown.empty());
    EXPECT_EQ(e.m_pending_edit, 0);
    ASSERT_TRUE(e.undo_available());
    e.undo();
    EXPECT_EQ(e.m_pieces[0]->at(0).sp, 1);
    EXPECT_FALSE(e.undo_available());
    EXPECT_FALSE(saved());

    e.m_param_prompt = 1;
    op.pen_rules.push_back([](CpartspDlg&) { return 1; });
    doc.OnCommand(33393);
    EXPECT_EQ(op.pen_rules_shown.size(), 1u);
    EXPECT_EQ(e.m_pieces[0]->at(0).sp, 6);
    EXPECT_TRUE(saved());
}

class IndustryTest : public CompanionTest {
protected:
    void SetUp() override {
        CompanionTest::SetUp();
        vorn_test::use_test_local_address();
        Cengine& e = theEngine;
        e.m_port = 1236;
        const uint32_t ip = vorn_test::test_ip(10);
        vorn_test::put_address(e.m_machine_ip, ip);
        e.m_panel_start_tab = 0;
        e.m_show_toolbar1 = e.m_show_toolbar2 = e.m_show_machine_window = 1;
        e.m_layout_vertical = 0;
        e.m_show_menu = 1;
        e.m_industry_no_auto_show = 1;
        e.m_accuracy_level = 0;
        e.m_near_dist = 0.2;
        e.m_chord_tol = 0.02;
    }
    void choose(std::function<void(Cindustrysel&)> edit, bool confirm = true) {
        op.industries.push_back([edit, confirm](Cindustrysel& d) {
            edit(d);
            return confirm ? 1 : 0;
        });
    }
};

// "simplest" turns the toolbars and machine window off and the split on; OK stores, saves (no
// backup), says so, lets the link go with "init2" and quits with 0.
TEST_F(IndustryTest, SimplestIndustryRestarts) {
    Cengine& e = theEngine;
    MachineSim::Options o;
    o.base_ip = vorn_test::test_ip(10);
    MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    e.m_port = 5001;
    ASSERT_EQ(e.send_machine_text("cmd(1009)", 0), 0);
    ASSERT_EQ(e.m_sock_connected, 1);
    bool checked = false;
    op.on_quit = [&] {
        checked = true;
        EXPECT_EQ(last_message(), "need reopen: the window layout changed, restart the program");
        EXPECT_EQ(e.m_sock_connected, 0);
        EXPECT_TRUE(saved());
    };
    choose([](Cindustrysel& d) {
        EXPECT_EQ(d.language, 2);
        d.choose_industry(1);
        EXPECT_EQ(d.toolbar1, 0);
        EXPECT_EQ(d.toolbar2, 0);
        EXPECT_EQ(d.machine_window, 0);
        EXPECT_EQ(d.vertical, 1);
        EXPECT_EQ(d.menu, 1);  // untouched
    });
    doc.OnCommand(33504);
    EXPECT_TRUE(checked);
    EXPECT_EQ(op.quits, 1);
    EXPECT_EQ(op.quit_code, 0);
    EXPECT_EQ(e.m_panel_start_tab, 1);
    EXPECT_EQ(e.m_show_toolbar1, 0);
    EXPECT_EQ(e.m_layout_vertical, 1);
    EXPECT_FALSE(vorn::file_exists(e.m_exe_dir + "xparam.bak"));
    const std::vector<SimRequest> got = sim.requests();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].text, "init2");
    EXPECT_EQ(got[1].bytes, 6u);
    // The settings file read back.
    e.m_panel_start_tab = 0, e.m_show_toolbar1 = 1, e.m_show_toolbar2 = 1, e.m_show_machine_window = 1;
    e.m_layout_vertical = 0;
    ASSERT_EQ(e.load_params(0), 0);
    EXPECT_EQ(e.m_panel_start_tab, 1);
    EXPECT_EQ(e.m_show_toolbar1, 0);
    EXPECT_EQ(e.m_show_toolbar2, 0);
    EXPECT_EQ(e.m_show_machine_window, 0);
    EXPECT_EQ(e.m_layout_vertical, 1);
    EXPECT_EQ(op.focus, 1);
}

// The accuracy level alone: near distance and delete error set at once, saved, no restart;
// level 0 leaves both; the box against opening by itself alone does not restart either.
TEST_F(IndustryTest, AccuracyLevelWithoutRestart) {
    Cengine& e = theEngine;
    struct Case {
        int level;
        double near, chord;
    };
    for (const Case& c : {Case{3, 1.0, 0.1}, Case{11, 0.04, 0.001}, Case{0, 0.04, 0.001}}) {
        SCOPED_TRACE(c.level);
        std::remove(settings_path().c_str());
        choose([&c](Cindustrysel& d) {
            d.accuracy = c.level;
            d.no_auto = 0;
        });
        doc.OnCommand(33504);
        EXPECT_EQ(e.m_accuracy_level, c.level);
        EXPECT_EQ(e.m_near_dist, c.near);
        EXPECT_EQ(e.m_chord_tol, c.chord);
        EXPECT_EQ(e.m_industry_no_auto_show, 0);
        ASSERT_TRUE(saved());
        e.m_accuracy_level = -1;
        e.m_near_dist = 0.3;
        ASSERT_EQ(e.load_params(0), 0);
        EXPECT_EQ(e.m_accuracy_level, c.level);
        EXPECT_EQ(e.m_near_dist, c.near);
    }
    EXPECT_EQ(op.quits, 0);
    EXPECT_TRUE(sink.shown.empty());
}

// Cancel stores, forces and restarts nothing, even with the split off and the menu bar hidden;
// OK there forces the menu bar on, saves it and restarts.
TEST_F(IndustryTest, CancelChangesNothingAndOkForcesTheMenu) {
    Cengine& e = theEngine;
    e.m_show_menu = 0;
    e.save_params(0);
    const std::string before = settings_bytes();
    choose(
        [](Cindustrysel& d) {
            EXPECT_EQ(d.menu, 0);
            d.choose_industry(1);
            d.accuracy = 5;
        },
        false);
    doc.OnCommand(33504);
    EXPECT_EQ(e.m_show_menu, 0);
    EXPECT_EQ(e.m_panel_start_tab, 0);
    EXPECT_EQ(e.m_accuracy_level, 0);
    EXPECT_EQ(e.m_near_dist, 0.2);
    EXPECT_EQ(settings_bytes(), before);
    EXPECT_EQ(op.quits, 0);
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(op.focus, 1);
    EXPECT_EQ(op.redraws, 1);

    e.m_language = 0;
    choose([](Cindustrysel&) {});
    doc.OnCommand(33504);
    EXPECT_EQ(e.m_show_menu, 1);
    EXPECT_EQ(last_message(), "改变了界面需要重启软件,");
    EXPECT_EQ(op.quits, 1);
    e.m_show_menu = 0;
    ASSERT_EQ(e.load_params(0), 0);
    EXPECT_EQ(e.m_show_menu, 1);
}

// A stored industry the list does not know is shown as no choice and kept by OK.
TEST_F(IndustryTest, UnknownStoredIndustryKept) {
    Cengine& e = theEngine;
    e.m_panel_start_tab = 40;
    choose([](Cindustrysel& d) { EXPECT_EQ(d.industry, 40); });
    doc.OnCommand(33504);
    EXPECT_EQ(e.m_panel_start_tab, 40);
    EXPECT_EQ(op.quits, 0);
    ASSERT_TRUE(saved());
    e.m_panel_start_tab = 0;
    ASSERT_EQ(e.load_params(0), 0);
    EXPECT_EQ(e.m_panel_start_tab, 40);
}

TEST(IndustrySel, ListsAndCaptionsInBothLanguages) {
    Cindustrysel d;
    for (int lang : {0, 1}) {
        d.language = lang;
        EXPECT_EQ(d.industries(), (std::vector<std::string>{"全行业(全功能界面)", "最简单行业(基本不用编辑和优化的)",
                                                            "广告行业(带小视觉定位的)"}));
        ASSERT_EQ(d.accuracy_levels().size(), 12u);
        EXPECT_EQ(d.accuracy_levels()[1], "精度5%,速度95% (临近距离3.0,删点误差0.5)");
        EXPECT_EQ(d.caption(Cindustrysel::kLine), "请在下面选择最适合你这个行业的界面");
    }
    for (int lang : {2, 3}) {
        d.language = lang;
        EXPECT_EQ(d.industries(),
                  (std::vector<std::string>{"all industry", "simplest industry", "advertising industry"}));
        EXPECT_EQ(d.accuracy_levels()[0], "no select");
        EXPECT_EQ(d.accuracy_levels()[11], "accuracy95%,speed5% (neardist0.04,delerr0.001)");
        EXPECT_EQ(d.caption(Cindustrysel::kNoAuto), "do not auto show this window next time");
        EXPECT_EQ(d.caption(Cindustrysel::kVertical), "vertical split");
    }
    struct Case {
        int industry, t1, t2, machine, vertical;
    };
    for (const Case& c : {Case{0, 1, 1, 1, 0}, Case{1, 0, 0, 0, 1}, Case{2, 1, 1, 1, 0}}) {
        Cindustrysel v;
        v.toolbar1 = v.toolbar2 = v.machine_window = 1 - c.t1;
        v.vertical = 1 - c.vertical;
        v.menu = 0, v.no_auto = 0, v.accuracy = 7;
        v.choose_industry(c.industry);
        EXPECT_EQ(v.industry, c.industry);
        EXPECT_EQ(v.toolbar1, c.t1);
        EXPECT_EQ(v.toolbar2, c.t2);
        EXPECT_EQ(v.machine_window, c.machine);
        EXPECT_EQ(v.vertical, c.vertical);
        EXPECT_EQ(v.menu, 0);
        EXPECT_EQ(v.no_auto, 0);
        EXPECT_EQ(v.accuracy, 7);
    }
}

}  // namespace
