// Locale-independent number text and code-page conversion through iconv.
#include "platform/text.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorn {
namespace {

locale_t c_locale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// Switches the calling thread to the C locale for the lifetime of the guard.
struct CLocaleScope {
    locale_t old;
    CLocaleScope() : old(uselocale(c_locale())) {}
    ~CLocaleScope() { uselocale(old); }
};

std::string convert(std::string_view in, const char* to, const char* from, std::string_view bad) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    // Closed however the conversion ends, memory running out in it included.
    struct Closer {
        iconv_t cd;
        ~Closer() { iconv_close(cd); }
    } closer{cd};
    std::string out;
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char* dst = buf.data();
        size_t room = buf.size();
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf.data(), dst - buf.data());
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // Invalid or truncated sequence: replace one input byte and resynchronise.
        out.append(bad);
        ++src;
        --left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf.data();
    size_t room = buf.size();
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buf.data(), dst - buf.data());
    return out;
}

std::string_view trim_text(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string c_vformat(const char* fmt, va_list ap) {
    CLocaleScope scope;
    va_list ap2;
    va_copy(ap2, ap);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    std::string out;
    if (n < 0) {
        va_end(ap2);
        return out;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, n);
    } else {
        out.resize(n + 1);
        std::vsnprintf(out.data(), out.size(), fmt, ap2);
        out.resize(n);
    }
    va_end(ap2);
    return out;
}

std::string c_format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = c_vformat(fmt, ap);
    va_end(ap);
    return s;
}

double shown_value(double v, int decimals) {
    const double half_step = 0.5 * std::pow(10.0, -decimals);
    return std::fabs(v) < half_step ? 0.0 : v;
}

std::string count_text(int n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

bool parse_double(std::string_view s, double* out) {
    s = trim_text(s);
    if (s.empty() || s.size() > 400) return false;
    std::string tmp(s);
    char* end = nullptr;
    errno = 0;
    double v = strtod_l(tmp.c_str(), &end, c_locale());
    if (end != tmp.c_str() + tmp.size() || errno == ERANGE) return false;
    *out = v;
    return true;
}

bool parse_int(std::string_view s, int* out) {
    s = trim_text(s);
    if (s.empty() || s.size() > 64) return false;
    std::string tmp(s);
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(tmp.c_str(), &end, 10);
    if (end != tmp.c_str() + tmp.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The short plain decimals drawing files are made of ("12.345", "0.25", "7"): digits, at most
// 19 of them, with an optional point, no exponent. When the digits make an integer of at most
// 2^53 and at most 22 follow the point, integer and power of ten are both exact doubles and
// their one IEEE division rounds the value exactly as from_chars does. false for anything else.
bool short_decimal(const char* p, const char* e, double* v, const char** end) {
    uint64_t m = 0;
    int n = 0, frac = 0;
    const char* start = p;
    for (; p < e && static_cast<unsigned>(*p - '0') < 10; ++p) {
        if (++n > 19) return false;
        m = m * 10 + static_cast<unsigned>(*p - '0');
    }
    bool whole = p > start;
    if (p < e && *p == '.') {
        ++p;
        for (; p < e && static_cast<unsigned>(*p - '0') < 10; ++p) {
            if (++n > 19) return false;
            m = m * 10 + static_cast<unsigned>(*p - '0');
            ++frac;
        }
    }
    if ((!whole && frac == 0) || (p < e && (*p == 'e' || *p == 'E'))) return false;
    if (frac > 22 || m > (uint64_t(1) << 53)) return false;
    *v = static_cast<double>(m) / kPow10[frac];
    *end = p;
    return true;
}

}  // namespace

double lead_double(std::string_view s, size_t* used) {
    // At most a bounded prefix is looked at: a number never needs more, and huge inputs stay cheap.
    s = s.substr(0, 400);
    // Blanks, a sign and a plain decimal number, the common case, without the locale
    // machinery: from_chars rounds exactly as strtod does. Hexadecimal numbers, infinities,
    // values out of range and anything else go to strtod itself.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool neg = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool hex = i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X');
    if (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.') && !hex) {
        double v = 0;
        if (const char* end; short_decimal(s.data() + i, s.data() + s.size(), &v, &end)) {
            if (used) *used = static_cast<size_t>(end - s.data());
            return neg ? -v : v;
        }
        auto r = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
        if (r.ec == std::errc()) {
            if (used) *used = static_cast<size_t>(r.ptr - s.data());
            return neg ? -v : v;
        }
    }
    std::string tmp(s);
    char* end = nullptr;
    double v = strtod_l(tmp.c_str(), &end, c_locale());
    if (used) *used = static_cast<size_t>(end - tmp.c_str());
    return end == tmp.c_str() ? 0.0 : v;
}

int lead_int(std::string_view s, size_t* used) {
    std::string tmp(s.substr(0, 64));
    char* end = nullptr;
    long v = std::strtol(tmp.c_str(), &end, 10);
    if (used) *used = static_cast<size_t>(end - tmp.c_str());
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

std::string utf8_to_gbk(std::string_view utf8) { return convert(utf8, "GBK", "UTF-8", "?"); }
std::string gbk_to_utf8(std::string_view gbk) { return convert(gbk, "UTF-8", "GBK", "?"); }
std::string code_page_to_utf8(std::string_view bytes, const char* code_page) {
    iconv_t cd = iconv_open("UTF-8", code_page);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    iconv_close(cd);
    return convert(bytes, "UTF-8", code_page, "?");
}
std::string utf8_to_utf16le(std::string_view utf8) { return convert(utf8, "UTF-16LE", "UTF-8", std::string_view("?\0", 2)); }
std::string utf16le_to_utf8(std::string_view bytes) {
    if (bytes.size() % 2) bytes.remove_suffix(1);
    return convert(bytes, "UTF-8", "UTF-16LE", "?");
}

std::string text_mode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\x1a') break;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out.push_back(c);
    }
    return out;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool iends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && iequals(s.substr(s.size() - suffix.size()), suffix);
}

std::string cut_utf16_units(std::string_view utf8, size_t max_units) {
    size_t units = 0, i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        size_t need = len == 4 ? 2 : 1;  // four-byte characters take a surrogate pair
        if (units + need > max_units) break;
        units += need;
        i += len;
    }
    return std::string(utf8.substr(0, std::min(i, utf8.size())));
}

std::string one_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool broken = false;  // a line break came since the last character kept
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t';
        if (c == '\n' || c == '\r') {
            broken = true;
            while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
            continue;
        }
        if ((broken || out.empty()) && blank) continue;
        if (broken && !out.empty()) out += ' ';
        broken = false;
        out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    return out;
}

std::string printable(std::string_view bytes, Breaks breaks) {
    std::string out;
    out.reserve(bytes.size());
    auto escape = [&](unsigned char c) {
        static const char kHex[] = "0123456789abcdef";
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            // A line end written CR LF, as the Windows-born texts are, stays; a lone CR could
            // write over the line it ends on, so it is escaped.
            const bool crlf = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
            const bool kept_break = breaks == Breaks::kept && (c == '\n' || c == '\t' || crlf);
            if ((c < 0x20 || c == 0x7f) && !kept_break) escape(c);
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The length of a well-formed sequence starting here, 0 when it is not one (overlong
        // forms, surrogates and code points past U+10FFFF included).
        size_t len = 0;
        uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        for (size_t k = 1; k < len; ++k) {
            const auto b = i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0;
            if ((b & 0xC0) != 0x80) {
                len = 0;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) len = 0;
        if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) len = 0;
        if (len == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++i;
        } else if (cp < 0xA0) {
            for (size_t k = 0; k < len; ++k) escape(static_cast<unsigned char>(bytes[i + k]));
            i += len;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string csv_field(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace vorn
