// A dialog's field helper, file-local.
#include <string>

#include "field_texts.h"

#define FIELD_WIDTH 12

namespace {
int box(const char* zh, const char* en, int preset = 0) { return preset + (zh != en) + FIELD_WIDTH; }
}  // namespace

int dialog_fields() { return box("零", fields::kZeroError); }
