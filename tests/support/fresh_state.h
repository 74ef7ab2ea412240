// Each test of a test program starts as the only test of a fresh process would: on a program
// folder and home of its own, with the engine built anew over them, so that no test sees what
// another left behind and a program run whole gives the answers of its tests run one by one.
#pragma once

namespace vorn_test {

// Called once by the test main: from then on every test gets its own folder (VORN_HOME, HOME and
// XDG_CONFIG_HOME point into it), removed when the test ends, and a freshly built theEngine.
void start_each_test_fresh();

}  // namespace vorn_test
