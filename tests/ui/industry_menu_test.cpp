// The Industry menu's trade, picture, camera and industry entries in the real window: each
// enabled; each prompt opened once from its item in both languages, driven with QTest, Cancel
// leaving everything as it was and OK doing the command's work; the industry form's lists and
// captions, its industry list presetting the layout boxes, and OK asking for the restart.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>
#include <functional>

#include "commands/ui/param_form.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "settings/ui/industry_form.h"
#include "ui_fixture.h"

namespace {

class IndustryMenuTest : public UiTest {
protected:
    static void work() {
        Cengine& e = theEngine;
        e.new_document(nullptr);
        Cpiece p(make_pline({{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}, {0, 0, 0}}, 1));
        p.select(1);
        e.add_piece(p);
        e.end_edit(1);
        e.reset_undo();
        e.m_param_prompt = 1;
        e.m_flow_recording = 0;
    }
    static void type(QLineEdit* edit, const char* text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static std::string label(const ParamForm& f, size_t k) { return f.value_labels.at(k)->text().toStdString(); }
};

// Each prompt's first caption in Chinese and English; Cancel changes nothing.
TEST_F(IndustryMenuTest, EachPromptFromItsItemCancelsCleanly) {
    ASSERT_EQ(start(), 1);
    struct Case {
        int id;
        const char* zh;
        const char* en;
    };
    const Case cases[] = {
        {33350, "设置孔位SP", "SP"},         {33351, "设置笔画SP", "SP"},
        {33441, "M43冲孔sp", "M43 sp"},      {33442, "D1 内线 sp", "D1 sp"},
        {33214, "窗户 X1", "X1"},            {33225, "窗户 X1", "X1"},
        {33521, "窗户 X1", "X1"},            {33407, "文字高度", "height"},
        {33228, "X", "X"},                   {33229, "X", "X"},
        {33467, "图片显示方式", "bmp show style"}, {33472, "图片旋转方式", "bmp rotate type"},
        {33520, "IP地址第1位数", "IP 1"},
    };
    for (int id : {33347, 33350, 33351, 33441, 33442, 33214, 33225, 33521, 33407, 33228, 33229, 33380, 33382, 33386,
                   33393, 33467, 33470, 33472, 33520, 33504})
        EXPECT_TRUE(frame().m_items.at(id)->isEnabled()) << id;
    for (int lang : {0, 2})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            SCOPED_TRACE(lang);
            Cengine& e = theEngine;
            e.m_language = lang;
            work();
            const std::string before = document_json(e);
            const std::string settings = e.m_exe_dir + "xparam.dat";
            std::remove(settings.c_str());
            bool driven = false;
            when_shown<ParamForm>(&driven, [&c, lang](ParamForm& f) {
                EXPECT_EQ(label(f, 0), lang ? c.en : c.zh);
                type(f.value_edits[0], "77");
                f.reject();
            });
            frame().m_items.at(c.id)->trigger();
            EXPECT_TRUE(driven);
            EXPECT_EQ(document_json(e), before);
            EXPECT_FALSE(vorn::file_exists(settings));
            EXPECT_FALSE(e.undo_available());
        }
}

// OK from the window does the work: a curtain behind the drawing, the camera address saved.
TEST_F(IndustryMenuTest, PromptsConfirmedFromTheWindow) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    work();
    e.m_draw_to_end = 1;
    bool driven = false;
    when_shown<ParamForm>(&driven, [](ParamForm& f) {
        type(f.value_edits[0], "1500");
        f.accept();
    });
    frame().m_items.at(33214)->trigger();
    EXPECT_TRUE(driven);
    ASSERT_EQ(e.m_pieces.size(), 2u);
    e.m_pieces[1]->calc_box(1);
    EXPECT_EQ(e.m_pieces[1]->min_x, 100);
    EXPECT_EQ(e.m_pieces[1]->max_x, 1600);

    driven = false;
    when_shown<ParamForm>(&driven, [](ParamForm& f) {
        type(f.value_edits[0], "10");
        type(f.value_edits[1], "0");
        type(f.value_edits[2], "0");
        type(f.value_edits[3], "5");
        f.accept();
    });
    frame().m_items.at(33520)->trigger();
    EXPECT_TRUE(driven);
    EXPECT_EQ(e.m_camera_ip[0], 10);
    EXPECT_EQ(e.m_camera_ip[3], 5);
}

// The industry form in both languages: lists and captions; Cancel changes nothing; picking
// "simplest" sets the layout boxes at once and OK stores them, says a restart is needed and
// quits with 0.
TEST_F(IndustryMenuTest, IndustryFormFromTheMenu) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    struct Case {
        int lang;
        const char* title;
        const char* simplest;
        const char* level1;
        const char* vertical;
        const char* message;
    };
    const Case cases[] = {
        {0, "选择行业", "最简单行业(基本不用编辑和优化的)", "精度5%,速度95% (临近距离3.0,删点误差0.5)",
         "竖向分割窗口界面(右边按钮,左边图形)", "改变了界面需要重启软件,"},
        {2, "select industry", "simplest industry", "accuracy5%,speed95% (neardist3.0,delerr0.5)", "vertical split",
         "need reopen: the window layout changed, restart the program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        e.m_language = c.lang;
        e.m_panel_start_tab = 0;
        e.m_show_toolbar1 = e.m_show_toolbar2 = e.m_show_machine_window = 1;
        e.m_layout_vertical = 0;
        e.m_show_menu = 1;
        e.m_accuracy_level = 0;
        frame().m_quit_posted = 0;
        bool driven = false;
        when_shown<IndustryForm>(&driven, [&c](IndustryForm& f) {
            EXPECT_EQ(f.windowTitle().toStdString(), c.title);
            ASSERT_EQ(f.industry->count(), 3);
            EXPECT_EQ(f.industry->itemText(1).toStdString(), c.simplest);
            ASSERT_EQ(f.accuracy->count(), 12);
            EXPECT_EQ(f.accuracy->itemText(1).toStdString(), c.level1);
            EXPECT_EQ(f.vertical->text().toStdString(), c.vertical);
            EXPECT_TRUE(f.toolbar1->isChecked());
            f.industry->setCurrentIndex(1);
            EXPECT_FALSE(f.toolbar1->isChecked());
            EXPECT_TRUE(f.vertical->isChecked());
            f.reject();
        });
        frame().m_items.at(33504)->trigger();
        EXPECT_TRUE(driven);
        EXPECT_EQ(e.m_panel_start_tab, 0);
        EXPECT_EQ(e.m_show_toolbar1, 1);
        EXPECT_EQ(frame().m_quit_posted, 0);

        driven = false;
        when_shown<IndustryForm>(&driven, [](IndustryForm& f) {
            f.industry->setCurrentIndex(1);
            f.menu->click();  // off: the vertical split keeps it so
            f.accept();
        });
        frame().m_items.at(33504)->trigger();
        EXPECT_TRUE(driven);
        EXPECT_EQ(e.m_panel_start_tab, 1);
        EXPECT_EQ(e.m_show_toolbar1, 0);
        EXPECT_EQ(e.m_show_toolbar2, 0);
        EXPECT_EQ(e.m_show_machine_window, 0);
        EXPECT_EQ(e.m_layout_vertical, 1);
        EXPECT_EQ(e.m_show_menu, 0);
        EXPECT_TRUE(msgs.saw(c.message));
        EXPECT_EQ(frame().m_quit_posted, 1);
        EXPECT_EQ(frame().m_quit_code, 0);
    }
}

// A stored industry the list does not have shows no choice and OK keeps it.
TEST_F(IndustryMenuTest, UnknownIndustryKept) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_panel_start_tab = 40;
    bool driven = false;
    when_shown<IndustryForm>(&driven, [](IndustryForm& f) {
        EXPECT_EQ(f.industry->currentIndex(), -1);
        f.accept();
    });
    frame().m_items.at(33504)->trigger();
    EXPECT_TRUE(driven);
    EXPECT_EQ(e.m_panel_start_tab, 40);
    EXPECT_EQ(frame().m_quit_posted, 0);
}

}  // namespace
