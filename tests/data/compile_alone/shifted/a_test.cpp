// The first of three files batched two at a time: a_test and b_test, then c_test alone.
int a_count() { return 1; }
