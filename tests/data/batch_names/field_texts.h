// A header only the dialog's file includes; in a batch its names reach the file after it too.
#pragma once

namespace fields {
constexpr const char* kZeroError = "zero field error";
}  // namespace fields
