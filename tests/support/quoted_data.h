// Chinese that a test's own data brings into the texts the program shows (a file's name, a
// drawing's text), which the checks of languages.h then leave out.
#pragma once

#include <string>

namespace vorn_test {

// A text of the running test's own data that the program may quote in any language: the checks
// of this test leave it out.
void quoted_data(const std::string& text);

}  // namespace vorn_test
