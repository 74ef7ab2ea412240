// The steps every vector reader shares around its own parsing: opening the file as text,
// clearing or keeping the drawing, the keep-area shift, and after reading the scale, the
// placement beside an old drawing and closing the edit. The formats are in their own files.
#pragma once

#include <string>
#include <string_view>

class Cengine;

// The dispatchers that choose a reader by extension; each has its own table.
enum class ImportFrom { open, preview, drop, command_line, history, hot_folder, batch };

namespace vorn {

// The state one read carries from the steps before reading to those after it.
struct ReadStart {
    int first_piece = 0;
    int first_remark = 0;
    double old_max_x = 0, old_min_y = 0;  // extents before reading, taken when appending
};

// The file's bytes as a Windows text stream delivered them (CR before LF dropped, 0x1A ends
// the data). 0 read; 1 the file cannot be opened; -1 it opened but cannot be read whole.
int read_text_file(const std::string& path, std::string* out);

// The readers past opening the file: the bytes as the text stream delivers them, then every
// step of the read and its result (Cengine::read_hpgl and read_dxf open the file first).
int read_hpgl_data(Cengine& e, std::string_view data, int mode);
int read_dxf_data(Cengine& e, std::string_view data);

// Steps before reading: special modes 15 and 16 turn appending off; without appending the
// document is cleared (unless keep_document); the keep-area shift; the start indices and the
// old corner.
ReadStart begin_read(Cengine& e, bool keep_document);

// Moves the pieces (and with move_remarks the remarks) read from start on so that their
// joint box starts beside the old drawing: right of its maximum x (plus the gap when the
// drawing held a piece before) at its minimum y.
void place_beside(Cengine& e, const ReadStart& start, bool move_remarks);

// Frees a reader's working objects without opening an edit: their polylines never were
// part of the drawing, so their destruction must not take an undo snapshot.
template <class T>
void discard_quietly(T& owner);

// Closing the edit the read opened: pick state reset, extents, spool file.
void close_read_edit(Cengine& e);

}  // namespace vorn

#include "engine/engine.h"

template <class T>
void vorn::discard_quietly(T& owner) {
    ++theEngine.m_no_edits;
    owner.reset();
    --theEngine.m_no_edits;
}
