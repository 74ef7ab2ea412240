// A message helper of the same name, file-local too: in one batch after dialog_fields.cpp the
// call below would take the dialog's box, whose parameters fit the literals better.
#include <string>

namespace {
using Lines = std::string;
constexpr const char* kZeroError = "set zero error";
int box(const std::string& en, const std::string& zh) { return static_cast<int>(en.size() + zh.size()); }
}  // namespace

int job_messages() { return box(kZeroError, "定零点错误"); }
