// The language file "lang.ini": the English texts it is seeded with at every start. The
// lookups and the seeding are Cengine methods in lang.cpp.
#pragma once

constexpr int kLangMenuKeyCount = 415;
constexpr int kLangButtonKeyCount = 108;

// In the order they are written; each list holds a text once, whatever its letter case.
extern const char* const kLangMenuKeys[kLangMenuKeyCount];
extern const char* const kLangButtonKeys[kLangButtonKeyCount];
