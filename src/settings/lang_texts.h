// Texts the settings dialogs keep in both languages: Chinese for the language settings 0 and 1,
// English for 2 and 3 (these dialogs do not use the translation file).
#pragma once

#include <string>
#include <vector>

namespace vorn {

inline bool chinese(int language) { return language <= 1; }

struct LangText {
    const char* zh;
    const char* en;
    const char* in(int language) const { return chinese(language) ? zh : en; }
};

template <size_t N>
std::vector<std::string> texts(const LangText (&t)[N], int language) {
    std::vector<std::string> out;
    for (const LangText& x : t) out.push_back(x.in(language));
    return out;
}

}  // namespace vorn
