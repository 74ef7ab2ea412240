// The one file that holds the checkout's fixture folder (see test_data.h).
#include "test_data.h"

const char* vorn_test::test_data_dir() { return VORN_TEST_DATA_DIR; }
