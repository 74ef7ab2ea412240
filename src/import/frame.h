// The steps every vector reader shares around its own parsing: opening the file as text,
// clearing or keeping the drawing, the keep-area shift, and after reading the scale, the
// placement beside an old drawing and closing the edit. The formats are in their own files.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/undo_snapshot.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"

class Cengine;

// The dispatchers that choose a reader by extension; each has its own table.
enum class ImportFrom { open, preview, drop, command_line, history, hot_folder, batch };

namespace vorn {

// True when the dispatcher from has a reader for the file's extension.
bool extension_served(const std::string& path, ImportFrom from);

// Why the file at path is refused before any reader opens it, or "" when its reader may try it:
// "no such file", "permission denied", "is a folder", "not a regular file", "unknown file type:
// NAME", "empty file", "file too large" (past the readers' 1024 MB), in Chinese when asked.
// The command line's start file and the hot folder's files get the same answer.
std::string file_refusal(const std::string& path, ImportFrom from, bool chinese);

// The state one read carries from the steps before reading to those after it.
struct ReadStart {
    int first_piece = 0;
    int first_remark = 0;
    double old_max_x = 0, old_min_y = 0;  // extents before reading, taken when appending
};

class TextStream;

// Opens a text format's file for its reader (read-only, through the buffered text stream).
// 0 open; 1 the file cannot be opened; -1 it opened but cannot be read as a stream.
int open_text(const std::string& path, TextStream* in);
// Opens a text format's file and hands the stream to read: read's result, or the open's (1 the
// file cannot be opened; -1 after "open file failed").
int read_text_shown(Cengine& e, const std::string& path, const std::function<int(TextStream&)>& read);
// "open file failed" with the path, in the operator's language.
void open_failed_message(Cengine& e, const std::string& path);
// "not a regular file: PATH": a FIFO, socket, device or folder is refused before it is read.
void not_regular_message(Cengine& e, const std::string& path);
// "file data error" with what was wrong, in the operator's language.
void data_error_message(Cengine& e, const char* en_what, const char* zh_what);
// A read that found nothing in its file is no open: taken before the read, checked() turns
// its result 0 into 1 after "no graph in file" (not shown when quiet), so that callers take it
// as failed (no open line; a batch run sends nothing and ends with status 1).
struct ReadWatch {
    size_t pieces, remarks;
    bool adding;
    explicit ReadWatch(const Cengine& e);
    int checked(Cengine& e, int rc, const std::string& path, bool quiet) const;
};
// "no graph in file: " and the file's name: a file from which nothing was read.
void no_graph_message(Cengine& e, const std::string& path);
// A text file in UTF-16 (its byte-order mark, or a NUL beside each character of its first line), which no text
// reader reads: true after "file data error" (shown unless quiet), nothing taken from in.
bool refused_utf16(Cengine& e, TextStream& in, bool quiet = false);
// open_text with its failure shown: "open file failed", the path and, for a file over the
// read cap, why. 0 open; 1 the file is missing (no message when quiet_missing); -1 otherwise.
int open_text_shown(Cengine& e, const std::string& path, TextStream* in, bool quiet_missing);
// The whole of a binary format's file into *data (at most cap bytes): 0 read; -1 after "not a
// regular file" or "open file failed".
int read_bytes_shown(Cengine& e, const std::string& path, std::string* data, size_t cap = size_t(1) << 30);

// The readers past opening the file: every step of the read and its result. The _data forms
// take the bytes as the text stream delivers them (Cengine::read_hpgl and read_dxf open the
// file and read it through the stream); path is only for the message of a failed read.
int read_hpgl_data(Cengine& e, std::string_view data, int mode);
int read_dxf_data(Cengine& e, std::string_view data);
int read_hpgl_stream(Cengine& e, TextStream& in, int mode, const std::string& path);
int read_dxf_stream(Cengine& e, TextStream& in, const std::string& path);
// NC, Gerber and CUT files (Cengine::read_nc_gerber_cut) and the older HPGL method
// (Cengine::read_hpgl_old).
int read_nc_data(Cengine& e, std::string_view data, int dialect, double scale);
int read_nc_stream(Cengine& e, TextStream& in, int dialect, double scale, const std::string& path);
int read_hpgl_old_data(Cengine& e, std::string_view data);
int read_hpgl_old_stream(Cengine& e, TextStream& in, const std::string& path);
// The older DXF method (Cengine::read_dxf_old).
int read_dxf_old_data(Cengine& e, std::string_view data);
int read_dxf_old_stream(Cengine& e, TextStream& in, const std::string& path);
// XML cut lists and JSON garment patterns (Cengine::read_xml, Cengine::read_json).
int read_xml_data(Cengine& e, std::string_view data);
int read_xml_stream(Cengine& e, TextStream& in, const std::string& path);
int read_json_data(Cengine& e, std::string_view data, int mode);
int read_json_stream(Cengine& e, TextStream& in, int mode, const std::string& path);

// The drawing as it stood before a read that may still be refused halfway: set aside when the
// read clears the document (so clearing frees nothing yet), copied when the keep-area step
// will change it, else nothing (the new pieces and remarks are simply dropped again).
struct KeptDrawing {
    enum class How { new_only, aside, copy } how = How::new_only;
    std::vector<std::unique_ptr<Cpiece>> pieces;
    std::vector<Cremark> remarks;

    KeptDrawing() = default;
    KeptDrawing(KeptDrawing&&) = default;
    KeptDrawing& operator=(KeptDrawing&&) = delete;
    ~KeptDrawing() { free(); }
    // Frees what it holds as clearing the document would have: no edit opens.
    void free();
};
// Before the steps before reading; keep_document as for begin_read.
KeptDrawing keep_drawing(Cengine& e, bool keep_document);
// The read is refused: what it added goes, the drawing comes back as it stood.
void restore_drawing(Cengine& e, KeptDrawing& kept, const ReadStart& start);

// The undo ring as it stood before a read that may still be refused. When the read clears the
// document the whole ring is set aside (clearing would reset it anyway); when it appends, the
// one slot its snapshot will overwrite is copied. Either way the counters are kept.
struct KeptUndo {
    bool whole = false;
    int slot = -1;  // the copied slot, -1 none
    std::array<UndoSnapshot, 21> pieces;
    std::array<std::vector<Cremark>, 21> remarks;
    int count = 0, head = 0, at = 0, undo_blocked = 0, redo_blocked = 0, pending = 0;

    KeptUndo() = default;
    KeptUndo(KeptUndo&&) = default;
    KeptUndo& operator=(KeptUndo&&) = delete;
    ~KeptUndo() { free(); }
    // Frees the snapshots it holds without opening an edit.
    void free();
};
// Before keep_drawing; keep_document as for begin_read.
KeptUndo keep_undo(Cengine& e, bool keep_document);
// The read is refused: after restore_drawing, the ring comes back as it stood.
void restore_undo(Cengine& e, KeptUndo& kept);

// The steps before reading of a method without the keep-area step, with what a refused read
// gives back: the drawing and the undo ring as they stood.
struct RefusableRead {
    KeptUndo undo;
    KeptDrawing kept;
    ReadStart start;
};
RefusableRead begin_refusable_read(Cengine& e);
// The drawing and the undo ring kept as begin_read(e, keep_document) will need them, before it
// runs (inside the guard below, so that memory running out in its keep-area step is refused
// too); the start holds the indices of now until begin_read's replaces it.
RefusableRead keep_for_read(Cengine& e, bool keep_document);
// As keep_for_read, for a format read whole before the drawing changes, whose own steps then
// append (appends) or clear the document, without the keep-area step.
RefusableRead keep_for_plain_read(Cengine& e, bool appends);
// The read is refused: the drawing and the undo ring come back.
void refuse_read(Cengine& e, RefusableRead& r);
// True when every vertex and remark a read added (from start on) is a finite number. Values
// that each parse as numbers can still make none (a radius of 1e308 turned by its angle, an
// axis scaled past the range): such a drawing could be neither measured nor saved and read back.
// pieces_known: the reader saw every vertex it added finite and no step since could change
// that, so only the remarks are looked at.
bool added_finite(const Cengine& e, const ReadStart& start, bool pieces_known = false);
// Why what a read made cannot be kept: 0 it can; 1 the read went past its point budget ("file
// too large"); 2 it made a value that is no finite number ("format error!"). Asked before the
// drawing is restored; the message of the reason is then shown by unusable_message.
int read_unusable(const Cengine& e, const ReadStart& start, bool pieces_known_finite = false);
void unusable_message(Cengine& e, int why);
// read_unusable for a read that can be refused: the drawing and the undo ring as they were.
bool refuse_non_finite(Cengine& e, RefusableRead& r, bool pieces_known_finite = false);
// Runs a read, or the rest of one whose drawing and undo ring are kept: memory that runs out
// anywhere in it refuses the read as the point budget does ("file too large", result 1), with
// the drawing and the ring as they stood when kept. Every reader's entry runs through it, so
// no caller ever meets the exception.
template <class Read>
int refused_when_out_of_memory(Cengine& e, RefusableRead* kept, Read read);
// After the scale: the new pieces beside the old drawing when appending (false when the
// document is empty and the read is done), else the mirrors of special modes 15 and 16.
bool place_or_mirror(Cengine& e, const ReadStart& start);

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

// Closing the edit the read opened: pick state reset, extents, spool file. measured: the
// extents were set by the read's last change (Cengine::del_near_points_measured).
void close_read_edit(Cengine& e, bool measured = false);

// The binary formats, parsed and checked whole before the drawing changes: 0 read, 1 refused
// after its message (drawing, path list and undo ring as they were).
int read_pce_data(Cengine& e, std::string_view data, int keep_edit, int password);
int read_zzf_data(Cengine& e, std::string_view data);
// Steps before adding a file that was read whole, for the formats without the keep-area
// step: with special_modes, modes 15 and 16 turn appending off; without appending the
// document is cleared (new_document with keep); the start indices and the old corner.
ReadStart begin_plain_read(Cengine& e, bool special_modes, const void* keep);

}  // namespace vorn

#include "engine/engine.h"

template <class Read>
int vorn::refused_when_out_of_memory(Cengine& e, RefusableRead* kept, Read read) {
    // The counters a half-done step may have left raised.
    const int quiet = e.m_no_edits, pending = e.m_pending_edit;
    try {
        return read();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    e.m_no_edits = quiet;
    if (kept) refuse_read(e, *kept);
    else e.m_pending_edit = pending;
    unusable_message(e, 1);
    return 1;
}

template <class T>
void vorn::discard_quietly(T& owner) {
    ++theEngine.m_no_edits;
    owner.reset();
    --theEngine.m_no_edits;
}
