// An operator who chose English reads no Chinese: the recorders note the interface language each
// box and status line was shown in, and the fixtures look at them as each test ends, so every
// test that runs in English walks the texts it makes.
#pragma once

#include <string>
#include <vector>

#include "platform/message.h"
#include "platform/status.h"

namespace vorn_test {

// A character of the CJK blocks (U+3000 to U+9FFF, lead bytes 0xE3 to 0xE9 in UTF-8) or a
// full-width punctuation mark (U+FF00 to U+FF5F).
bool has_chinese(const std::string& s);

// The words of Latin letters and the numbers of a Chinese text (a key, a code, a setting's name,
// a date) that its English text lacks: an English text that says less than its Chinese one
// usually drops them with the sentence that held them.
std::vector<std::string> latin_words_missing(const std::string& zh, const std::string& en);

// Fails the test for each box or status line shown in English (language 2 and above) that holds
// Chinese. A test whose own data is Chinese (a file or a text it names) clears the recorder first.
void expect_no_chinese_in_english(const vorn::RecordingSink& sink);
void expect_no_chinese_in_english(const vorn::RecordingStatus& status);

}  // namespace vorn_test
