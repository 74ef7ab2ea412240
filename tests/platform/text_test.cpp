#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <random>

#include "platform/text.h"

using namespace vorn;

TEST(CFormat, IgnoresTheUserLocale) {
    // A German locale writes a decimal comma; files and machine commands must not.
    const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    std::string s = c_format("cmd(1010,%.0f) %.3f", 12.0, 2.5);
    double v = 0;
    bool ok = parse_double("2.5", &v);
    if (old) std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(s, "cmd(1010,12) 2.500");
    EXPECT_TRUE(ok);
    EXPECT_EQ(v, 2.5);
}

TEST(CFormat, LongOutputIsNotCut) {
    std::string big(1000, 'x');
    EXPECT_EQ(c_format("%s|%d", big.c_str(), 7), big + "|7");
}

TEST(Parse, WholeStringOrNothing) {
    struct Case {
        const char* in;
        bool ok;
        double v;
    };
    const Case cases[] = {
        {" 12.5 ", true, 12.5}, {"-3e2", true, -300}, {"", false, 0}, {"1,5", false, 0},
        {"abc", false, 0},      {"1e999", false, 0},  {"7", true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        double v = -1;
        EXPECT_EQ(parse_double(c.in, &v), c.ok);
        EXPECT_EQ(v, c.ok ? c.v : -1);
    }
    int i = 0;
    EXPECT_TRUE(parse_int("-42", &i));
    EXPECT_EQ(i, -42);
    EXPECT_FALSE(parse_int("99999999999", &i));
    EXPECT_FALSE(parse_int("4.2", &i));
}

TEST(Parse, LeadingNumbers) {
    size_t used = 0;
    EXPECT_EQ(lead_double("12.5;PD", &used), 12.5);
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(lead_double("PD"), 0.0);
    EXPECT_EQ(lead_int("-7,3", &used), -7);
    EXPECT_EQ(used, 2u);
}

// The prefix parse gives exactly what the C library's strtod in the C locale gives, value
// bits and characters used, for every form a number can take and for random digit soup.
TEST(Parse, LeadingNumbersAsStrtod) {
    std::vector<std::string> cases = {
        "0", "-0", "+0", " \t\v\f\r\n12", "1.", ".5", "-.5", "+.5", ".", "-", "+", "-x", "1e5", "1e", "1e+",
        "1E-3x", "2.5e308", "1e-320", "4.9e-324", "1e-400", "-1e400", "0x1p3", "-0X1.8", "0x", "inf", "-Infinity",
        "nan", "NaN(12)", "12.34.56", "1,5", "00012", "9007199254740993", "0.1000000000000000055511151231257827",
        "123456789012345678901234567890", "1e0000000000000000000000000000001", "  -7.25e2 rest", "\xff" "9",
        std::string(399, '1') + "9", "0." + std::string(398, '0') + "7", std::string(500, '9'),
        // Plain decimals at the edges of the exact short read: 19 digits, 2^53, 22 after the point.
        "9007199254740992", "9007199254740993", "900719925474099.3", "9007199254740992.0", "1234567890123456789",
        "12345678901234567890", "0.0000000000000000000001", "0.00000000000000000000001", "-0.000", "5.25e",
        "123.456\r", "0.30000000000000004", "7.0000000000000000001",
    };
    std::mt19937 rng(7);
    const char soup[] = "0123456789.-+eExX pin";
    for (int i = 0; i < 3000; ++i) {
        std::string s;
        for (int n = rng() % 24; n > 0; --n) s.push_back(soup[rng() % (sizeof soup - 1)]);
        cases.push_back(s);
        // A plain decimal of up to 21 digits, up to 24 of them after the point.
        std::string d = rng() % 2 ? "-" : "";
        for (int n = rng() % 22; n > 0; --n) d.push_back(static_cast<char>('0' + rng() % 10));
        if (rng() % 4) d.push_back('.');
        for (int n = rng() % 25; n > 0; --n) d.push_back(static_cast<char>('0' + rng() % 10));
        cases.push_back(d);
    }
    for (const std::string& s : cases) {
        SCOPED_TRACE(s);
        std::string c = s.substr(0, 400);
        char* end = nullptr;
        double want = std::strtod(c.c_str(), &end);
        size_t used = 99;
        double got = lead_double(s, &used);
        EXPECT_EQ(used, static_cast<size_t>(end - c.c_str()));
        if (end == c.c_str()) want = 0;
        if (std::isnan(want)) EXPECT_TRUE(std::isnan(got));
        else EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " " << want;
    }
}

TEST(CodePage, GbkRoundTrip) {
    const std::string zh = "流程文件版本号";
    std::string gbk = utf8_to_gbk(zh);
    EXPECT_EQ(gbk.size(), 14u);  // two bytes a character
    EXPECT_EQ(gbk_to_utf8(gbk), zh);
    EXPECT_EQ(utf8_to_gbk("abc"), "abc");
}

TEST(CodePage, BrokenBytesBecomeQuestionMarks) {
    // A lone lead byte at the end and an invalid pair must not stop the conversion.
    EXPECT_EQ(gbk_to_utf8(std::string("ab\x81", 3)), "ab?");
    std::string bad_utf8 = "a\xff" "b";
    EXPECT_EQ(utf8_to_gbk(bad_utf8), "a?b");
}

TEST(CodePage, Utf16le) {
    std::string w = utf8_to_utf16le("A中");
    EXPECT_EQ(w, std::string("A\0\x2d\x4e", 4));
    EXPECT_EQ(utf16le_to_utf8(w), "A中");
    EXPECT_EQ(utf16le_to_utf8(std::string("A\0B", 3)), "A");  // odd trailing byte dropped
}

TEST(TextMode, CrLfAndEndOfFile) {
    EXPECT_EQ(text_mode("a\r\nb\rc\x1a" "dropped"), "a\nb\rc");
}

TEST(Compare, CaseInsensitive) {
    EXPECT_TRUE(iends_with("DRAWING.PLT", ".plt"));
    EXPECT_FALSE(iends_with("plt", ".plt"));
    EXPECT_TRUE(iequals("Abc", "aBC"));
}

// Bytes of a peer or a file as a line shows them: control bytes and C1 controls escaped, bytes
// that are no UTF-8 replaced, text (Chinese included) as it is; a line break only where kept.
TEST(Printable, EscapesControlsAndReplacesBrokenUtf8) {
    struct Case {
        const char* name;
        std::string in;
        std::string escaped, kept;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", "dismatch at: 3, 0; 12", "dismatch at: 3, 0; 12", "dismatch at: 3, 0; 12"},
        {"chinese", "机器1里面没图形", "机器1里面没图形", "机器1里面没图形"},
        {"escapes", "\x1b]0;t\x07\x1b[2J", "\\x1b]0;t\\x07\\x1b[2J", "\\x1b]0;t\\x07\\x1b[2J"},
        {"line_break", "a\r\nb\tc", "a\\x0d\\x0ab\\x09c", "a\r\nb\tc"},
        {"lone_cr", "ab\rcd\r", "ab\\x0dcd\\x0d", "ab\\x0dcd\\x0d"},
        {"nul_and_del", std::string("a\0b\x7f", 4), "a\\x00b\\x7f", "a\\x00b\\x7f"},
        {"c1_control", "\xc2\x9b" "1m", "\\xc2\\x9b1m", "\\xc2\\x9b1m"},
        {"invalid", "a\xff\xfe" "b", "a" + fffd + fffd + "b", "a" + fffd + fffd + "b"},
        {"cut_sequence", "ab\xe4\xb8", "ab" + fffd + fffd, "ab" + fffd + fffd},
        {"overlong_slash", "\xc0\xaf", fffd + fffd, fffd + fffd},
        {"surrogate", "\xed\xa0\x80", fffd + fffd + fffd, fffd + fffd + fffd},
        {"four_bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"past_unicode", "\xf4\x90\x80\x80", fffd + fffd + fffd + fffd, fffd + fffd + fffd + fffd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printable(c.in), c.escaped);
        EXPECT_EQ(printable(c.in, Breaks::kept), c.kept);
        EXPECT_EQ(printable(printable(c.in)), printable(c.in));  // already printable stays so
    }
}
