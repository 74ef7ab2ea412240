/*
 * Checks that texts shown in English hold no Chinese, and finds words an English text lost from
 * its Chinese one. Tests register their own data through quoted_data, which files it under the
 * running test's name in one process-wide list. The expect functions cut that data out of each
 * recorded text before scanning the rest, so it must be registered before they run.
 */
#include "languages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <utility>

#include "quoted_data.h"

namespace vorn_test {

bool has_chinese(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = s[i];
        if (c >= 0xE3 && c <= 0xE9) return true;
        // The mask accepts second bytes 0xBC and 0xBD, so U+FF00 to U+FF7F.
        if (c == 0xEF && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xFE) == 0xBC) return true;
    }
    return false;
}

std::vector<std::string> latin_words_missing(const std::string& zh, const std::string& en) {
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string hay = lower(en);
    std::vector<std::string> missing;
    std::string word;
    // One step past the end reads as a space, which flushes a word that ends the text.
    for (size_t i = 0; i <= zh.size(); ++i) {
        const unsigned char c = i < zh.size() ? zh[i] : ' ';
        if (c < 0x80 && std::isalnum(c)) {
            word += static_cast<char>(c);
            continue;
        }
        // A substring is enough: "12" counts as present when the English has "312".
        if (!word.empty() && hay.find(lower(word)) == std::string::npos) missing.push_back(word);
        word.clear();
    }
    return missing;
}

namespace {

// The running test's name, so that quoted data never outlives its test.
std::string current_test() {
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    return t ? std::string(t->test_suite_name()) + "." + t->name() : std::string();
}

std::vector<std::pair<std::string, std::string>>& quoted() {
    static std::vector<std::pair<std::string, std::string>> texts;
    return texts;
}

// The text without the test's own data, which may be Chinese in any language.
std::string own_part(std::string text) {
    const std::string test = current_test();
    // An empty q is skipped because find would match it at 0 forever and erase nothing.
    for (const auto& [owner, q] : quoted())
        if (owner == test)
            for (size_t at; !q.empty() && (at = text.find(q)) != std::string::npos;) text.erase(at, q.size());
    return text;
}

}  // namespace

void quoted_data(const std::string& text) { quoted().emplace_back(current_test(), text); }

void expect_no_chinese_in_english(const vorn::RecordingSink& sink) {
    for (const auto& m : sink.shown)
        if (m.language >= 2 && has_chinese(own_part(m.text))) ADD_FAILURE() << "a box in English shows Chinese: " << m.text;
}

void expect_no_chinese_in_english(const vorn::RecordingStatus& status) {
    for (const auto& list : {status.panes(), status.lines()})
        for (const auto& l : list)
            if (l.language >= 2 && has_chinese(own_part(l.text)))
                ADD_FAILURE() << "a status line in English shows Chinese: " << l.text;
}

}  // namespace vorn_test
