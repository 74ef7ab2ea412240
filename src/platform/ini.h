// INI files read and written by the rules of the Windows private-profile functions, which
// stored translation files rely on. The file's own encoding is kept: UTF-16LE after the mark
// FF FE (the form our files take), UTF-8 after EF BB BF, otherwise the system code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace vorn {

enum class IniEncoding { utf16le, utf8, ansi };

// The lines of one INI file, edited in place so comments, blank lines and entries that a
// write does not touch stay as they were.
class IniFile {
public:
    // Decodes the stored bytes; the byte-order mark decides the encoding. An empty text
    // becomes an empty UTF-16LE file.
    static IniFile from_bytes(std::string_view bytes);
    std::string to_bytes() const;

    // Looks key up in section: names and keys compare without letter case and without
    // blanks at either end; the value is the text after the first '=', without blanks at
    // either end and without one enclosing pair of quotes. False when not found.
    bool find(std::string_view section, std::string_view key, std::string* value) const;

    // GetPrivateProfileString on this file: the value found, else def with trailing blanks
    // removed; cut to size - 1 UTF-16 units (size counts the terminator of the caller's buffer).
    std::string read_string(std::string_view section, std::string_view key, std::string_view def,
                            size_t size) const;

    // Replaces the value of an existing entry, else appends the entry at the end of its
    // section, else appends the section at the end of the file.
    void write(std::string_view section, std::string_view key, std::string_view value);

    // For each key in turn, what read_string(section, key, key, size) and, when that gives the
    // key itself, write(section, key, key) do: entries that are missing are added as key=key,
    // translations are kept. The section is read once for all the keys, not once a key.
    void seed_keys(std::string_view section, const std::vector<std::string_view>& keys, size_t size);

    // True once a write changed a line.
    bool changed() const { return m_changed; }
    IniEncoding encoding() const { return m_encoding; }

private:
    std::vector<std::string> m_lines;  // UTF-8, without line ends
    IniEncoding m_encoding = IniEncoding::utf16le;
    bool m_changed = false;
};

// GetPrivateProfileString over a file; a missing or unreadable file finds nothing.
std::string ini_read_string(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view def, size_t size);

// WritePrivateProfileString: a missing file is created as UTF-16LE with its mark. The file is
// rewritten (through a temporary file) only when the entry changes. False when it cannot be
// read or written.
bool ini_write_string(const std::string& path, std::string_view section, std::string_view key,
                      std::string_view value);

// Loads an INI file. A missing file gives an empty UTF-16LE file and ReadResult::missing.
ReadResult ini_load(const std::string& path, IniFile* out);

}  // namespace vorn
