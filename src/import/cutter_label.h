// Piece labels of cutter files: the short size text a label shows and the size code it gives
// the paths after it. Letter sizes use the garment size table (Cengine::garment_size_code).
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

// The part of a label drawn as a size mark: after "SIZE:", the word around a "/" up to "-U",
// or the word before "-U". false when the label holds none of these forms.
bool label_mark_text(const std::string& label, std::string* text);

// The size code of a label: a letter size found anywhere in it (top byte), else the numeric
// forms of the mark text (low bytes: first number, second number, body letter), else 0.
uint32_t label_size_code(const std::string& label, const std::string& mark_text);

// The first max_bytes of label bytes, cut after the last whole character (UTF-8 when utf8,
// else GBK).
std::string cut_label_bytes(const std::string& bytes, size_t max_bytes, bool utf8);

}  // namespace vorn
