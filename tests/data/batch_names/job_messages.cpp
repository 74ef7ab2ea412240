// A message helper of the same name, file-local too: in one batch after dialog_fields.cpp the
// call below would take the dialog's box, whose parameters fit the literals better.
#include <string>

namespace {
using Lines = std::string;
int box(const std::string& en, const std::string& zh) { return static_cast<int>(en.size() + zh.size()); }
}  // namespace

int job_messages() { return box("set zero error", "定零点错误"); }
