// Menu captions in the language modes, check marks and enabled states, from the menu table.
#include <gtest/gtest.h>

#include <set>

#include "app/menu_table.h"
#include "app/toolbar_table.h"
#include "engine/engine.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

std::string caption(int id) {
    std::string s = "<kept>";
    menu_item_caption(theEngine, *menu_find(id), &s);
    return s;
}

std::string top(int pos) {
    std::string s = "<kept>";
    menu_top_caption(theEngine, pos, &s);
    return s;
}

class MenuTest : public testing::Test {
protected:
    void TearDown() override { theEngine.m_language = 0; }
    // A small language file: the seeded keys plus a few translations.
    static void write_lang(const std::string& menu_lines) {
        std::string text = "[menu]\r\n" + menu_lines + "[button]\r\n";
        vorn::write_file_atomic(theEngine.m_exe_dir + "lang.ini", "\xFF\xFE" + vorn::utf8_to_utf16le(text));
    }
};

TEST_F(MenuTest, EveryCommandOnceAndMenusBalanced) {
    std::set<int> ids;
    int depth = 0, tops = 0;
    for (const MenuEntry& m : menu_entries()) {
        if (m.kind == MenuKind::submenu && depth++ == 0) ++tops;
        if (m.kind == MenuKind::end) --depth;
        ASSERT_GE(depth, 0);
        if (m.kind == MenuKind::item) {
            EXPECT_TRUE(ids.insert(m.id).second) << m.id;
            EXPECT_TRUE(*m.en && *m.zh) << m.id;
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(tops, 11);
}

// The framework's standard commands carry their accelerators in the resource captions; the
// others have none.
TEST_F(MenuTest, AcceleratorsOfTheStandardCommands) {
    const struct {
        int id;
        const char* caption;
        const char* key;
    } cases[] = {
        {57600, "新建 new(&N)\tCtrl+N", "Ctrl+N"}, {57601, "打开 open(&O)...\tCtrl+O", "Ctrl+O"},
        {57603, "保存为pce save as pce(&S)\tCtrl+S", "Ctrl+S"}, {57604, "另存为arr save as arr(&A)...", ""},
        {57635, "删除 delete(&T)\tCtrl+X", "Ctrl+X"}, {57643, "撤消 undo(&U)\tCtrl+Z", "Ctrl+Z"},
        {57644, "重做 redo", ""}, {32773, "执行勾选的优化  [o] optimize  [o]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(menu_resource_caption(*menu_find(c.id)), c.caption);
        EXPECT_EQ(menu_accelerator(*menu_find(c.id)), c.key);
    }
}

TEST_F(MenuTest, CaptionsByLanguage) {
    theEngine.m_language = 0;
    EXPECT_EQ(caption(57600), "<kept>");
    EXPECT_EQ(top(0), "<kept>");

    theEngine.m_language = 1;
    EXPECT_EQ(caption(33292), "追加选择模式  [F2]");
    EXPECT_EQ(caption(32795), "选择模式");
    EXPECT_EQ(top(5), " 机器操作 ");

    theEngine.m_language = 2;
    EXPECT_EQ(caption(57600), "new");
    EXPECT_EQ(caption(57665), "exit");
    EXPECT_EQ(caption(33292), "add select  [F2]");
    EXPECT_EQ(top(0), "  File  ");
    EXPECT_EQ(top(1), " Select ");

    // Items without a handler show their caption in the window's language, both side by side in
    // language 0; a name stays a name. "send file name string" once stood in the Chinese window.
    for (int lang : {1, 2, 3}) {
        theEngine.m_language = lang;
        EXPECT_EQ(caption(32925), "SP0");
        EXPECT_EQ(caption(33324), lang == 1 ? "透视变换" : "perspective");
        EXPECT_EQ(caption(33411), lang == 1 ? "发送文件名" : "send file name string");
    }
    EXPECT_EQ(menu_resource_caption(*menu_find(33411)), "发送文件名 send file name string");
}

TEST_F(MenuTest, LanguageThreeLooksUpKeys) {
    theEngine.m_language = 3;
    // A freshly seeded file: every item shows its key, the hint cut off; the six notch
    // conversions show their English text without a lookup.
    theEngine.init_lang();
    EXPECT_EQ(caption(33292), "add select");
    EXPECT_EQ(caption(32814), "close to axis");
    EXPECT_EQ(caption(33443), "minY down and near");
    EXPECT_EQ(caption(32992), "V --> I");
    EXPECT_EQ(caption(33299), "I --> V");
    EXPECT_EQ(top(0), "File");
    EXPECT_EQ(top(5), "Machine");

    // Translating "Select" changes both the Status menu's "select" and the Select menu.
    write_lang("Select=Auswahl\r\nadd select=Hinzuwählen\r\nnew=Neu\r\nV --> I=nie\r\n");
    EXPECT_EQ(caption(32795), "Auswahl");
    EXPECT_EQ(top(1), "Auswahl");
    EXPECT_EQ(caption(33292), "Hinzuwählen");
    EXPECT_EQ(caption(57600), "Neu");
    EXPECT_EQ(caption(32992), "V --> I");
    // A missing entry shows its key.
    EXPECT_EQ(caption(33499), "vertical split");

    // "other draw" keeps its caption in language 3; other submenus are looked up.
    std::string s = "<kept>";
    for (const MenuEntry& m : menu_entries()) {
        if (m.kind != MenuKind::submenu) continue;
        std::string c = "<kept>";
        bool set = menu_submenu_caption(theEngine, m, &c);
        if (std::string(m.en) == "other draw") {
            EXPECT_FALSE(set);
        }
        if (std::string(m.en) == "smooth") s = c;
    }
    EXPECT_EQ(s, "smooth");
}

TEST_F(MenuTest, CheckMarksFollowTheirSwitches) {
    Cengine& e = theEngine;
    // "show start" is checked only at 1; "show pen up" at any non-zero value.
    e.m_show_start = 2;
    e.m_show_penup = 2;
    EXPECT_EQ(menu_checked(e, 32794), 0);
    EXPECT_EQ(menu_checked(e, 32880), 1);
    e.m_show_start = 1;
    e.m_show_penup = 0;
    EXPECT_EQ(menu_checked(e, 32794), 1);
    EXPECT_EQ(menu_checked(e, 32880), 0);

    e.m_send_to_several = 1;
    EXPECT_EQ(menu_checked(e, 57664), 1);
    e.m_layout_vertical = 0;
    EXPECT_EQ(menu_checked(e, 33499), 0);
    e.m_conti_cutting = 1;
    EXPECT_EQ(menu_checked(e, 33374), 1);

    // Edit mode 17: "add point" is checked, "select" is not; back in 0 the reverse.
    e.m_edit_mode = 17;
    EXPECT_EQ(menu_checked(e, 33003), 1);
    EXPECT_EQ(menu_checked(e, 32795), 0);
    e.m_edit_mode = 0;
    EXPECT_EQ(menu_checked(e, 33003), 0);
    EXPECT_EQ(menu_checked(e, 32795), 1);

    // Commands without a state.
    EXPECT_EQ(menu_checked(e, 57600), -1);
    EXPECT_EQ(menu_checked(e, 32925), -1);
}

TEST_F(MenuTest, UndoAndRedoFollowTheRing) {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    EXPECT_FALSE(menu_state_enabled(e, 57643));
    EXPECT_FALSE(menu_state_enabled(e, 57644));
    e.begin_edit(1);
    e.end_edit(1);
    EXPECT_TRUE(menu_state_enabled(e, 57643));
    EXPECT_FALSE(menu_state_enabled(e, 57644));
    e.undo();
    EXPECT_FALSE(menu_state_enabled(e, 57643));
    EXPECT_TRUE(menu_state_enabled(e, 57644));
    e.redo();
    EXPECT_TRUE(menu_state_enabled(e, 57643));
    EXPECT_FALSE(menu_state_enabled(e, 57644));
}

}  // namespace

namespace {

TEST(Toolbars, TooltipsByLanguage) {
    struct Case {
        int id, language;
        const char* tip;
    } cases[] = {
        {32912, 0, "全选select all"},
        {32912, 1, "全选"},
        {32912, 2, "select all"},
        {32912, 3, "select all"},  // never translated through the file
        {32882, 0, "添加文字模式text"},
        {32935, 0, "把选中的改成SP0"},
        {32935, 2, "change to SP0"},
        {33445, 0, "选择附近的 select nearby"},
        {32806, 0, "显示图形信息 graph info"},
        {33042, 1, "删除覆盖线"},
        {33326, 0, "圆弧打碎成多段线smash arc"},
        {33326, 2, "smash arc"},
        {33330, 0, "多段线拟合成圆弧form arc"},
        {33330, 2, "form arc"},
        {33330, 1, "多段线拟合成圆弧"},
        {57603, 0, ""},  // the save button keeps its default text
    };
    for (const Case& c : cases) EXPECT_EQ(toolbar_tooltip(c.id, c.language), c.tip) << c.id << " " << c.language;
    EXPECT_EQ(toolbar1_buttons().size(), 39u);
    EXPECT_EQ(toolbar2_buttons().size(), 33u);
    int seps = 0;
    for (const ToolButton& b : toolbar1_buttons()) seps += b.separator_after;
    EXPECT_EQ(seps, 6);
    seps = 0;
    for (const ToolButton& b : toolbar2_buttons()) seps += b.separator_after;
    EXPECT_EQ(seps, 7);
}

}  // namespace
