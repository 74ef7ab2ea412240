// A CSV reader for tests of the logs we write: quoted fields with doubled quotes, line breaks
// inside quotes, rows ended by CRLF or LF. Answers false on text no CSV writer makes (a quote
// inside an unquoted field, an unclosed quote).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn_test {

inline bool csv_rows(std::string_view text, std::vector<std::vector<std::string>>* rows) {
    rows->clear();
    std::vector<std::string> row;
    std::string field;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size()) return false;
                if (text[i] != '"') {
                    field += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                if (text[i] == '"') return false;
                field += text[i++];
            }
        }
        row.push_back(std::move(field));
        field.clear();
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] != '\n') return false;  // junk after a closing quote
        ++i;
        rows->push_back(std::move(row));
        row.clear();
    }
    return true;
}

}  // namespace vorn_test
