#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"

using namespace vorn;

namespace {

std::string utf16_file(std::string_view utf8) { return "\xFF\xFE" + utf8_to_utf16le(utf8); }

std::string read_back(const std::string& path) {
    std::string bytes;
    EXPECT_EQ(read_file(path, &bytes), ReadResult::ok);
    return bytes;
}

}  // namespace

// The private-profile rules that stored translation files rely on.
TEST(Ini, LookupRules) {
    IniFile f = IniFile::from_bytes(utf16_file(
        "orphan=before any section\r\n"
        "[Menu]\r\n"
        "File=文件\r\n"
        "  Edit  =   编辑 \r\n"
        "quoted=\"  in quotes  \"\r\n"
        "single='x'\r\n"
        "half=\"x\r\n"
        "empty=\r\n"
        "eq=a=b\r\n"
        "long=0123456789012345678901234567890123456789\r\n"
        "pair=012345678901234567890123456789😀\r\n"
        "[other]\r\n"
        "File=wrong section\r\n"
        "[menu]\r\n"
        "late=only the first section of a name counts\r\n"));
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"menu", "File", "文件"},        // section and key without letter case
        {"MENU", "file", "文件"},
        {"menu", "  File  ", "文件"},    // blanks around the requested key
        {"menu", "edit", "编辑"},        // blanks around the stored key and value
        {"menu", "quoted", "  in quotes  "},
        {"menu", "single", "x"},
        {"menu", "half", "\"x"},         // no closing quote: kept
        {"menu", "empty", ""},
        {"menu", "eq", "a=b"},           // the first '=' splits
        {"menu", "long", "0123456789012345678901234567890"},  // 31 units
        {"menu", "pair", "012345678901234567890123456789"},   // a surrogate pair is never split
        {"menu", "orphan", "orphan"},    // not in the section: the default
        {"menu", "late", "late"},
        {"menu", "missing  ", "missing"},  // default loses trailing blanks
        {"other", "File", "wrong section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(f.read_string(c.section, c.key, c.key, 32), c.want);
    }
}

TEST(Ini, WritesReplaceAppendOrAddSection) {
    std::string path = program_dir() + "w.ini";
    ASSERT_TRUE(write_file_atomic(path, utf16_file("; note\r\n[menu]\r\n  File = 文件\r\nEdit=Edit\r\n\r\n[button]\r\nopen=打开\r\n")));
    EXPECT_TRUE(ini_write_string(path, "MENU", " file ", "档案"));   // keeps the stored spelling
    EXPECT_TRUE(ini_write_string(path, "menu", "View", "View"));     // after the last entry
    EXPECT_TRUE(ini_write_string(path, "button", "send", "send"));   // at the end of the file
    EXPECT_TRUE(ini_write_string(path, "extra", "k", "v"));          // a new section
    EXPECT_EQ(read_back(path), utf16_file("; note\r\n[menu]\r\nFile=档案\r\nEdit=Edit\r\nView=View\r\n\r\n"
                                          "[button]\r\nopen=打开\r\nsend=send\r\n[extra]\r\nk=v\r\n"));
    EXPECT_EQ(ini_read_string(path, "menu", "file", "file", 32), "档案");
}

// Seeding many keys in one pass does what a lookup and a write per key do, on files whose
// section is missing, repeated, spaced oddly, translated, quoted or ends in blank lines.
TEST(Ini, SeedingKeysInOnePassIsOneWritePerKey) {
    const std::string long_key(40, 'k');  // longer than the lookup buffer: never seeded
    const std::vector<std::string_view> keys = {"File", "Edit", "copy", "Copy", "", long_key, " View ", "Send"};
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"seeded", "[menu]\r\nFile=File\r\nEdit=Edit\r\ncopy=copy\r\nView= View \r\nSend=Send\r\n"},
        {"translated", "[menu]\r\nFile=文件\r\nEdit=\r\nCOPY=复制\r\n"},
        {"spaced and quoted", "[menu]\r\n  File  =  File \r\nEdit=\"Edit\"\r\nsend='Send'\r\n"},
        {"first entry and first section", "[menu]\r\nFile = File\r\nfile=文件\r\n[other]\r\nEdit=x\r\n[MENU]\r\nSend=发送\r\n"},
        {"blank lines and a later section", "; note\r\n[menu]\r\nFile=File\r\n\r\n\r\n[button]\r\nopen=打开\r\n"},
        {"entries before any section", "File=文件\r\n[button]\r\nEdit=编辑\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile one = IniFile::from_bytes(utf16_file(c.text));
        IniFile each = one;
        one.seed_keys("menu", keys, 32);
        for (std::string_view key : keys)
            if (!key.empty() && each.read_string("menu", key, key, 32) == key) each.write("menu", key, key);
        EXPECT_EQ(one.to_bytes(), each.to_bytes());
        EXPECT_EQ(one.changed(), each.changed());
    }
}

// A write that changes nothing leaves the file's bytes (and its odd spacing) alone.
TEST(Ini, UnchangedWriteKeepsBytes) {
    std::string path = program_dir() + "same.ini";
    std::string bytes = utf16_file("[menu]\nFile=File\rEdit =Edit\r\n");
    ASSERT_TRUE(write_file_atomic(path, bytes));
    EXPECT_TRUE(ini_write_string(path, "menu", "File", "File"));
    EXPECT_EQ(read_back(path), bytes);
    EXPECT_EQ(ini_read_string(path, "menu", "edit", "x", 32), "Edit");  // LF and CR end lines too
}

TEST(Ini, FileEncodingIsKept) {
    struct Case {
        const char* name;
        std::string stored;
        std::string after;
    } cases[] = {
        {"missing file: UTF-16LE", "", utf16_file("[menu]\r\nk=值\r\n")},
        {"UTF-8 mark", "\xEF\xBB\xBF[menu]\r\n", "\xEF\xBB\xBF[menu]\r\nk=值\r\n"},
        {"system code page", utf8_to_gbk("[menu]\r\na=中\r\n"), utf8_to_gbk("[menu]\r\na=中\r\nk=值\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = program_dir() + "enc.ini";
        std::remove(path.c_str());
        if (!c.stored.empty()) {
            ASSERT_TRUE(write_file_atomic(path, c.stored));
        }
        EXPECT_TRUE(ini_write_string(path, "menu", "k", "值"));
        EXPECT_EQ(read_back(path), c.after);
        EXPECT_EQ(ini_read_string(path, "menu", "k", "", 32), "值");
    }
}

TEST(Ini, UnreadableFile) {
    std::string dir = program_dir() + "folder.ini";
    ASSERT_TRUE(make_dir(dir));
    EXPECT_EQ(ini_read_string(dir, "menu", "File ", "File ", 32), "File");
    EXPECT_FALSE(ini_write_string(dir, "menu", "File", "File"));
    EXPECT_FALSE(ini_write_string(program_dir() + "no/such/dir/x.ini", "menu", "File", "File"));
}

TEST(Text, CutUtf16Units) {
    EXPECT_EQ(cut_utf16_units("abc", 2), "ab");
    EXPECT_EQ(cut_utf16_units("中文", 1), "中");
    EXPECT_EQ(cut_utf16_units("a😀", 2), "a");   // the pair needs two units
    EXPECT_EQ(cut_utf16_units("a😀", 3), "a😀");
    EXPECT_EQ(cut_utf16_units("", 5), "");
}
