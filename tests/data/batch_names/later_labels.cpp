// A later file that today's batch leaves out, with an alias of its own name for another type
// than job_messages.cpp's: a new file in the folder can move the two into one batch.
#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;
}  // namespace

int later_labels() { return static_cast<int>(Lines{"a", "b"}.size()); }
