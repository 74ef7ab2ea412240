// The last file, alone in its batch until a new first file moves b_test.cpp in with it.
namespace {
const int kFiles = 3;
}  // namespace

int c_count() { return kFiles; }
