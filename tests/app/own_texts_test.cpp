// The table of the program's own texts: every one in English and in Chinese, neither left in
// the other language, the English naming every key, code and number the Chinese names, both
// with the same printf conversions (a Chinese text that asked for
// other arguments than the English one would read the wrong ones), and the pick follows the
// interface language the engine holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "languages.h"
#include "platform/files.h"
#include "platform/own_texts.h"

namespace {

// The conversions of a printf format in order ("%d", "%.2f" as "f"), "%%" left out.
std::vector<char> conversions(const std::string& format) {
    std::vector<char> out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t j = i + 1;
        while (j < format.size() && std::string("-+ #0123456789.*hlLqjzt").find(format[j]) != std::string::npos) ++j;
        if (j < format.size() && format[j] != '%') out.push_back(format[j]);
        i = j;
    }
    return out;
}

bool all_ascii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

TEST(OwnTexts, EveryTextInBothLanguagesWithTheSameConversions) {
    const vorn::OwnText* table = vorn::own_texts();
    for (int i = 0; i < static_cast<int>(vorn::Own::count); ++i) {
        const std::string en = table[i].en, zh = table[i].zh;
        SCOPED_TRACE(std::to_string(i) + ": " + en);
        EXPECT_FALSE(en.empty());
        EXPECT_TRUE(all_ascii(en)) << "Chinese left in the English text";
        EXPECT_TRUE(vorn_test::has_chinese(zh)) << "the Chinese text is missing or English: " << zh;
        EXPECT_EQ(conversions(en), conversions(zh)) << zh;
        EXPECT_EQ(vorn_test::latin_words_missing(zh, en), std::vector<std::string>{}) << "the English says less: " << zh;
    }
}

TEST(OwnTexts, PickFollowsTheInterfaceLanguage) {
    const int kept = theEngine.m_language;
    const struct {
        int language;
        const char* text;
    } cases[] = {{0, "请输入一个数字。"}, {1, "请输入一个数字。"}, {2, "Please enter a number."}, {3, "Please enter a number."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        theEngine.m_language = c.language;
        EXPECT_EQ(vorn::interface_language(), c.language);
        EXPECT_EQ(vorn::own_text(vorn::Own::enter_number), c.text);
        EXPECT_EQ(vorn::own_text(vorn::Own::enter_number, c.language), c.text);
    }
    theEngine.m_language = 1;
    EXPECT_EQ(vorn::own_format(vorn::Own::enter_integer_between, 0, 9), "请输入一个介于 0 和 9 之间的整数。");
    EXPECT_EQ(vorn::own_format_for(2, vorn::Own::enter_number_between, 0.5, 1e5),
              "Please enter a number between 0.5 and 100000.");
    theEngine.m_language = kept;
}

// A text of the table written out again as a literal elsewhere shows in one language only (the
// refusals of typed values were once so, in a dozen forms): the sources name it by its Own.
TEST(OwnTexts, NoSourceWritesATextOfTheTableItself) {
    const std::filesystem::path src = std::filesystem::path(VORN_TEST_DATA) / ".." / ".." / "src";
    ASSERT_TRUE(std::filesystem::is_directory(src)) << src;
    const vorn::OwnText* table = vorn::own_texts();
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        if (entry.path().filename() == "own_texts.cpp") continue;
        std::string text;
        ASSERT_EQ(vorn::read_file(entry.path().string(), &text), vorn::ReadResult::ok) << entry.path();
        ++files;
        for (int i = 0; i < static_cast<int>(vorn::Own::count); ++i)
            for (const char* t : {table[i].en, table[i].zh}) {
                const std::string own = t;
                // Short ones ("read %s") could be part of another text; the usage is written
                // over several literals and cannot be found whole.
                if (own.size() < 16 || own.find('\n') != std::string::npos) continue;
                EXPECT_EQ(text.find('"' + own + '"'), std::string::npos) << entry.path() << ": " << own;
            }
    }
    EXPECT_GT(files, 100);
}

}  // namespace
