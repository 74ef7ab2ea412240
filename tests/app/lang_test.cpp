#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

#include "engine/lang.h"
#include "engine/engine.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/text.h"

namespace {

std::string utf16_file(std::string_view utf8) { return "\xFF\xFE" + vorn::utf8_to_utf16le(utf8); }

std::string file_bytes(const std::string& path) {
    std::string bytes;
    if (vorn::read_file(path, &bytes) != vorn::ReadResult::ok) return "<unreadable>";
    return bytes;
}

class LangTest : public testing::Test {
protected:
    void SetUp() override {
        m_exe_dir = theEngine.m_exe_dir;
        std::remove(path().c_str());
        m_old_sink = vorn::set_message_sink(&m_sink);
    }
    void TearDown() override {
        theEngine.m_exe_dir = m_exe_dir;
        theEngine.m_language = 0;
        vorn::set_message_sink(m_old_sink);
    }
    static std::string path() { return theEngine.m_exe_dir + "lang.ini"; }

    std::string m_exe_dir;
    vorn::RecordingSink m_sink;
    vorn::MessageSink* m_old_sink = nullptr;
};

}  // namespace

// A first start writes every key as key=key, [menu] then [button], in list order; the next
// start finds nothing to write.
TEST_F(LangTest, FirstStartSeedsWholeFile) {
    EXPECT_EQ(theEngine.init_lang(), 0);
    std::string seeded = file_bytes(path());
    EXPECT_EQ(seeded.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(seeded, file_bytes(std::string(VORN_TEST_DATA) + "/app/lang_seeded.ini"));

    EXPECT_EQ(theEngine.init_lang(), 0);
    EXPECT_EQ(file_bytes(path()), seeded);
    EXPECT_TRUE(m_sink.shown.empty());
}

TEST_F(LangTest, KeyListsFitTheLookupBuffer) {
    auto check = [](const char* const* keys, int count) {
        std::set<std::string> lower;
        for (int i = 0; i < count; ++i) {
            std::string k = keys[i];
            EXPECT_LT(k.size(), 32u) << k;  // never cut by a lookup
            for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_TRUE(lower.insert(k).second) << keys[i];  // once per section, whatever the case
        }
    };
    check(kLangMenuKeys, kLangMenuKeyCount);
    check(kLangButtonKeys, kLangButtonKeyCount);
}

// Translations, also empty ones, survive every start; a deleted entry comes back; a key that
// differs from an entry only in letter case shares it.
TEST_F(LangTest, SeedingKeepsTranslations) {
    const std::string forty = "0123456789abcdefghij0123456789abcdefghij";
    ASSERT_TRUE(vorn::write_file_atomic(
        path(), utf16_file("[menu]\r\nFile=文件\r\nEDIT=编辑\r\nView=\r\nsave=" + forty + "\r\n; note\r\n\r\n"
                           "[button]\r\nsend=发送\r\n")));
    EXPECT_EQ(theEngine.init_lang(), 0);
    theEngine.m_language = 3;
    EXPECT_EQ(theEngine.lang_menu("File"), "文件");
    EXPECT_EQ(theEngine.lang_menu("Edit"), "编辑");
    EXPECT_EQ(theEngine.lang_menu("View"), "");
    EXPECT_EQ(theEngine.lang_menu("save"), forty.substr(0, 31));
    EXPECT_EQ(theEngine.lang_button("send"), "发送");
    EXPECT_EQ(theEngine.lang_button("open"), "open");
    EXPECT_EQ(theEngine.lang_menu("10 Mark"), "10 Mark");  // looked up, never seeded

    std::string text = vorn::utf16le_to_utf8(file_bytes(path()).substr(2));
    EXPECT_EQ(text.find("Edit=Edit"), std::string::npos);
    EXPECT_EQ(text.rfind("[menu]\r\nFile=文件\r\nEDIT=编辑\r\nView=\r\nsave=" + forty + "\r\n; note\r\nSelect=Select\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\n[button]\r\nsend=发送\r\n1 Edit=1 Edit\r\n"), std::string::npos);
    EXPECT_NE(text.find("ellipse2 for select=ellipse2 for select\r\n\r\n[button]"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\nconti=conti\r\n"));

    // A deleted entry is back after the next start.
    ASSERT_TRUE(vorn::write_file_atomic(path(), utf16_file("[menu]\r\nFile=文件\r\n")));
    EXPECT_EQ(theEngine.init_lang(), 0);
    EXPECT_EQ(theEngine.lang_menu("Select"), "Select");
    EXPECT_NE(vorn::utf16le_to_utf8(file_bytes(path())).find("Select=Select\r\n"), std::string::npos);
}

TEST_F(LangTest, NoFileMeansKeys) {
    theEngine.m_exe_dir = m_exe_dir + "missing/";
    EXPECT_EQ(theEngine.init_lang(), 1);  // the folder is not there: nothing can be created
    EXPECT_EQ(theEngine.lang_menu(" open... "), " open...");
    EXPECT_EQ(theEngine.lang_button("send"), "send");
    EXPECT_EQ(theEngine.lang_button(std::string(40, 'k')), std::string(31, 'k'));
    // Named with the reason, where it once failed in silence.
    ASSERT_EQ(m_sink.shown.size(), 1u);
    EXPECT_NE(m_sink.shown[0].text.find(path() + ": No such file or directory"), std::string::npos)
        << m_sink.shown[0].text;

    theEngine.m_exe_dir = m_exe_dir;
    ASSERT_TRUE(vorn::make_dir(path()));  // a folder in the file's place
    EXPECT_EQ(theEngine.init_lang(), 1);
    EXPECT_TRUE(vorn::dir_exists(path()));
}

TEST_F(LangTest, SeedOneKey) {
    ASSERT_EQ(theEngine.init_lang(), 0);
    EXPECT_EQ(theEngine.lang_seed_key("button", "", path()), 1);
    EXPECT_EQ(theEngine.lang_seed_key("button", "10 Mark", path()), 0);
    EXPECT_NE(vorn::utf16le_to_utf8(file_bytes(path())).find("conti=conti\r\n10 Mark=10 Mark\r\n"), std::string::npos);

    // The lookup is in the program's file; the entry goes to the file named.
    std::string other = m_exe_dir + "other.ini";
    ASSERT_TRUE(vorn::write_file_atomic(other, "\xFF\xFE"));
    EXPECT_EQ(theEngine.lang_seed_key("menu", "File", other), 0);
    EXPECT_EQ(file_bytes(other), utf16_file("[menu]\r\nFile=File\r\n"));
}

TEST_F(LangTest, CaptionsFollowTheLanguage) {
    ASSERT_TRUE(vorn::write_file_atomic(path(), utf16_file("[menu]\r\nnew=Neu\r\n[button]\r\nsend=Senden\r\n")));
    struct Case {
        int language;
        bool menu_set;
        const char* menu;
        const char* button;
    } cases[] = {
        {0, false, "", "发送"},    // menus keep their resource captions
        {1, true, "新建", "发送"},
        {2, true, "new", "send"},
        {3, true, "Neu", "Senden"},
        {4, false, "", "send"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        theEngine.m_language = c.language;
        std::string menu;
        EXPECT_EQ(theEngine.lang_menu_caption("new", "新建", &menu), c.menu_set);
        EXPECT_EQ(menu, c.menu);
        EXPECT_EQ(theEngine.lang_button_caption("send", "发送"), c.button);
    }
}
