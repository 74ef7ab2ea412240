// Text at the boundaries: numbers in the C locale whatever the user's locale, and the
// conversions between our UTF-8 and the GBK / UTF-16LE forms stored in files and sent to machines.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace vorn {

// printf-style formatting in the C locale ("%.3f" always writes a dot).
std::string c_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string c_vformat(const char* fmt, va_list ap);

// v as a text shows it with the given decimals: a value that rounds to nothing is 0 with no
// sign, so a shown "-0.00" never hints at a move or a side that is not there.
double shown_value(double v, int decimals);

// "1 polyline", "3 polylines": the count and the English word that fits it.
std::string count_text(int n, std::string_view one, std::string_view many);

// Whole-string parses in the C locale; leading and trailing blanks are allowed.
// They answer false, and leave *out alone, on anything else (empty, junk, overflow).
bool parse_double(std::string_view s, double* out);
bool parse_int(std::string_view s, int* out);

// Prefix parses in the manner of atof/atoi: as much of a number as stands at the start
// (after blanks); 0 when there is none. *used, when given, receives the characters consumed.
double lead_double(std::string_view s, size_t* used = nullptr);
int lead_int(std::string_view s, size_t* used = nullptr);

// The system code page of stored files and machine commands is GBK (code page 936).
// Bytes that do not convert become '?' so a damaged file still reads.
std::string utf8_to_gbk(std::string_view utf8);
std::string gbk_to_utf8(std::string_view gbk);
// Bytes of another code page named as iconv names it ("CP1252", "SHIFT_JIS") in UTF-8,
// bytes that do not convert as '?'; "" for a code page iconv does not know.
std::string code_page_to_utf8(std::string_view bytes, const char* code_page);

// UTF-16LE, as wide text is stored on disk; no byte-order mark is added or expected.
std::string utf8_to_utf16le(std::string_view utf8);
std::string utf16le_to_utf8(std::string_view bytes);

// Windows text mode as files were read: CR before LF dropped, byte 0x1A ends the data.
std::string text_mode(std::string_view bytes);

bool iequals(std::string_view a, std::string_view b);
bool iends_with(std::string_view s, std::string_view suffix);

// The first max_units UTF-16 units of a UTF-8 text, never splitting a character (wide-text
// fields and buffers of a fixed number of units).
std::string cut_utf16_units(std::string_view utf8, size_t max_units);

// Bytes from a machine or a file as a message or a log may show them: a control byte (and each
// byte of a C1 control) as "\xNN", a byte that is not part of valid UTF-8 as U+FFFD, so a
// peer's escape sequences never act on a terminal or a log viewer. With lines kept, line
// breaks and tabs stay (the program's own texts of several lines); a peer's text is shown
// without, so it cannot start a line of its own.
enum class Breaks : int { escaped, kept };
std::string printable(std::string_view bytes, Breaks breaks = Breaks::escaped);

// A text of several lines as one line, as standard error and the log columns take it: each line
// break, with the blanks beside it, becomes one blank, and the blanks at both ends go. A box's
// "error 001: connect error,\n\nplease try again " reads "error 001: connect error, please try again".
std::string one_line(std::string_view text);

// One field of a CSV log line: between double quotes, a quote inside doubled; a line break
// stays inside the quotes, so text from a file name can never start a row of its own.
std::string csv_field(std::string_view text);

}  // namespace vorn
