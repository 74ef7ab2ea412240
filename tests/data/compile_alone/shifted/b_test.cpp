// Defines kFiles for itself, as c_test.cpp does: they meet once a new first file moves the
// batches by one.
namespace {
const int kFiles = 2;
}  // namespace

int b_count() { return kFiles; }
