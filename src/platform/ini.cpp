// INI reading and writing with the private-profile rules; the callers (the language file)
// decide which sections and keys exist.
#include "platform/ini.h"

#include <cctype>
#include <unordered_map>

#include "platform/text.h"

namespace vorn {
namespace {

// A translation file is a few tens of kilobytes; far larger is not one of ours.
constexpr size_t kMaxIniBytes = size_t(4) << 20;

std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view trim_right(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The section a line opens ("[name]"), or false when the line is not a heading.
bool heading(std::string_view line, std::string_view* name) {
    line = trim(line);
    if (line.empty() || line.front() != '[') return false;
    line.remove_prefix(1);
    size_t end = line.find(']');
    *name = trim(end == std::string_view::npos ? line : line.substr(0, end));
    return true;
}

// Splits an entry line at its first '='; false for lines without one.
bool entry(std::string_view line, std::string_view* key, std::string_view* value) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    *key = trim(line.substr(0, eq));
    *value = trim(line.substr(eq + 1));
    return true;
}

std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// A key as compared without letter case, the same folding as iequals.
std::string folded(std::string_view key) {
    std::string s(key);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

}  // namespace

IniFile IniFile::from_bytes(std::string_view bytes) {
    IniFile f;
    std::string text;
    if (bytes.empty() || (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')) {
        f.m_encoding = IniEncoding::utf16le;
        text = utf16le_to_utf8(bytes.substr(bytes.empty() ? 0 : 2));
    } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        f.m_encoding = IniEncoding::utf8;
        text = std::string(bytes.substr(3));
    } else {
        f.m_encoding = IniEncoding::ansi;
        text = gbk_to_utf8(bytes);
    }
    f.m_lines = split_lines(text);
    return f;
}

std::string IniFile::to_bytes() const {
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    switch (m_encoding) {
    case IniEncoding::utf16le: return "\xFF\xFE" + utf8_to_utf16le(text);
    case IniEncoding::utf8: return "\xEF\xBB\xBF" + text;
    case IniEncoding::ansi: return utf8_to_gbk(text);
    }
    return text;
}

bool IniFile::find(std::string_view section, std::string_view key, std::string* value) const {
    section = trim(section);
    key = trim(key);
    bool inside = false;
    for (const std::string& line : m_lines) {
        std::string_view name, k, v;
        if (heading(line, &name)) {
            // Only the first section of a name counts, as with the platform's reader.
            if (inside) return false;
            inside = iequals(name, section);
        } else if (inside && entry(line, &k, &v) && iequals(k, key)) {
            *value = std::string(unquote(v));
            return true;
        }
    }
    return false;
}

std::string IniFile::read_string(std::string_view section, std::string_view key, std::string_view def,
                                 size_t size) const {
    std::string value;
    if (!find(section, key, &value)) value = std::string(trim_right(def));
    return cut_utf16_units(value, size > 0 ? size - 1 : 0);
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    size_t head = m_lines.size();  // heading line of the section
    size_t last = 0;               // last non-blank line of the section
    for (size_t i = 0; i < m_lines.size(); ++i) {
        std::string_view name, k, v;
        if (heading(m_lines[i], &name)) {
            if (head != m_lines.size()) break;
            if (iequals(name, section)) head = last = i;
        } else if (head != m_lines.size()) {
            if (entry(m_lines[i], &k, &v) && iequals(k, key)) {
                std::string line = std::string(k) + "=" + std::string(value);
                if (line != m_lines[i]) {
                    m_lines[i] = std::move(line);
                    m_changed = true;
                }
                return;
            }
            if (!trim(m_lines[i]).empty()) last = i;
        }
    }
    std::string line = std::string(key) + "=" + std::string(value);
    if (head == m_lines.size()) {
        m_lines.push_back("[" + std::string(section) + "]");
        m_lines.push_back(std::move(line));
    } else {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(last + 1), std::move(line));
    }
    m_changed = true;
}

void IniFile::seed_keys(std::string_view section, const std::vector<std::string_view>& keys, size_t size) {
    section = trim(section);
    // The first section of the name, as find and write take it: its last non-blank line (where
    // write appends) and the first entry of each key.
    bool inside = false;
    size_t last = 0;
    std::unordered_map<std::string, size_t> at;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        std::string_view name, k, v;
        if (heading(m_lines[i], &name)) {
            if (inside) break;
            if (iequals(name, section)) inside = true, last = i;
        } else if (inside) {
            if (entry(m_lines[i], &k, &v)) at.try_emplace(folded(k), i);
            if (!trim(m_lines[i]).empty()) last = i;
        }
    }
    for (std::string_view key : keys) {
        if (key.empty()) continue;
        const std::string_view k = trim(key);
        const auto found = at.find(folded(k));
        std::string_view ek, ev;
        std::string value;
        if (found != at.end() && entry(m_lines[found->second], &ek, &ev)) value = std::string(unquote(ev));
        else value = std::string(trim_right(key));
        if (cut_utf16_units(value, size > 0 ? size - 1 : 0) != key) continue;  // a translation
        if (found != at.end()) {
            std::string line = std::string(ek) + "=" + std::string(key);
            if (line != m_lines[found->second]) {
                m_lines[found->second] = std::move(line);
                m_changed = true;
            }
            continue;
        }
        std::string line = std::string(k) + "=" + std::string(key);
        if (!inside) {
            m_lines.push_back("[" + std::string(section) + "]");
            m_lines.push_back(std::move(line));
            inside = true;
            last = m_lines.size() - 1;
        } else {
            // Entries of the section lie at or before its last line: the insert moves none of them.
            m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(last + 1), std::move(line));
            ++last;
        }
        at.emplace(folded(k), last);
        m_changed = true;
    }
}

ReadResult ini_load(const std::string& path, IniFile* out) {
    std::string bytes;
    ReadResult r = read_file(path, &bytes, kMaxIniBytes);
    *out = IniFile::from_bytes(r == ReadResult::ok ? std::string_view(bytes) : std::string_view());
    return r;
}

std::string ini_read_string(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view def, size_t size) {
    IniFile f;
    ini_load(path, &f);  // a file that cannot be read is empty: def is the answer
    return f.read_string(section, key, def, size);
}

bool ini_write_string(const std::string& path, std::string_view section, std::string_view key,
                      std::string_view value) {
    IniFile f;
    ReadResult r = ini_load(path, &f);
    if (r != ReadResult::ok && r != ReadResult::missing) return false;
    f.write(section, key, value);
    return !f.changed() || write_file_atomic(path, f.to_bytes());
}

}  // namespace vorn
