// The undo ring kept across a read that may be refused, and the steps around such a read
// (import/frame.h).
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/point_budget.h"
#include "geometry/remark.h"
#include "import/frame.h"
#include "import/not_read.h"
#include "platform/files.h"
#include "platform/text_stream.h"

namespace vorn {

// Sets the undo ring, its counters and the drawing aside before a read changes the engine, so that
// a refused read can be undone completely. A reader first obtains a RefusableRead, then adds its
// pieces and remarks, and has the additions checked from the start indices stored in it. If they
// fail, refuse_read puts the drawing back and then the ring; if they pass, the reader goes on to
// placing or mirroring. The ring has to be kept before the drawing, because keeping the drawing
// may itself fill an undo slot.
KeptUndo keep_undo(Cengine& e, bool keep_document) {
    KeptUndo k;
    k.count = e.m_undo_count;
    k.head = e.m_undo_head;
    k.at = e.m_undo_slot;
    k.undo_blocked = e.m_undo_blocked;
    k.redo_blocked = e.m_redo_blocked;
    k.pending = e.m_pending_edit;
    // A flip mode counts as replacing the document even when m_add_file is set, so the whole ring
    // is then kept.
    bool appends = e.m_add_file && e.m_special_mode != kSpecialFlipYOnOpen && e.m_special_mode != kSpecialFlipXOnOpen;
    ++e.m_no_edits;
    if (!appends && !keep_document) {
        k.whole = true;
        for (size_t i = 0; i < k.pieces.size(); ++i) {
            k.pieces[i] = std::move(e.m_undo_pieces[i]);
            // A move alone does not promise an empty source, so the slot is cleared explicitly.
            e.m_undo_pieces[i].clear();
            k.remarks[i] = std::move(e.m_undo_remarks[i]);
            e.m_undo_remarks[i].clear();
        }
    } else if (e.m_undo_slot >= 0 && e.m_undo_slot < static_cast<int>(k.pieces.size())) {
        // Only the current slot is copied, and it is parked at index 0: with slot 3 current, ring
        // entry 3 goes to pieces[0] and restore_undo swaps it back into entry 3. A slot outside
        // the ring keeps nothing.
        k.slot = e.m_undo_slot;
        k.pieces[0] = e.m_undo_pieces[k.slot];
        k.remarks[0] = e.m_undo_remarks[k.slot];
    }
    --e.m_no_edits;
    return k;
}

void restore_undo(Cengine& e, KeptUndo& k) {
    ++e.m_no_edits;
    if (k.whole) {
        for (size_t i = 0; i < k.pieces.size(); ++i) {
            // After the swap k holds what the read left in the ring, and k.free() below drops it.
            std::swap(e.m_undo_pieces[i], k.pieces[i]);
            std::swap(e.m_undo_remarks[i], k.remarks[i]);
        }
    } else if (k.slot >= 0) {
        std::swap(e.m_undo_pieces[k.slot], k.pieces[0]);
        std::swap(e.m_undo_remarks[k.slot], k.remarks[0]);
    }
    --e.m_no_edits;
    // Must follow the swaps, since it resets whole and slot; the counters copied below are not
    // touched by it.
    k.free();
    e.m_undo_count = k.count;
    e.m_undo_head = k.head;
    e.m_undo_slot = k.at;
    e.m_undo_blocked = k.undo_blocked;
    e.m_redo_blocked = k.redo_blocked;
    e.m_pending_edit = k.pending;
}

int read_bytes_shown(Cengine& e, const std::string& path, std::string* data, size_t cap) {
    const ReadResult rr = read_file(path, data, cap);
    if (rr == ReadResult::ok) return 0;
    if (rr == ReadResult::not_regular) {
        not_regular_message(e, path);
    } else {
        e.message("open file failed", "打开文件失败");
    }
    return -1;
}

// Returns 0 when open, 1 for a missing file and -1 for other failures; quiet_missing only
// suppresses the message, not the 1.
int open_text_shown(Cengine& e, const std::string& path, TextStream* in, bool quiet_missing) {
    ReadResult r = in->open(path);
    if (r == ReadResult::ok) return 0;
    if (r == ReadResult::missing && quiet_missing) return 1;
    if (r == ReadResult::not_regular) {
        not_regular_message(e, path);
        return -1;
    }
    std::string en = "open file failed\n\n" + path, zh = "打开文件失败\n\n" + path;
    if (r == ReadResult::too_large) {
        en += "\n\nthe file is larger than 1024 MB";
        zh += "\n\n文件大于1024 MB";
    }
    e.message(en.c_str(), zh.c_str());
    return r == ReadResult::missing ? 1 : -1;
}

RefusableRead begin_refusable_read(Cengine& e) {
    // What an earlier read passed over or put on pen 0 is not this drawing's, whatever reader
    // (or hot folder) reads it.
    reset_not_read();
    int keep_area = e.m_add_file_remain_workrect;
    e.m_add_file_remain_workrect = 0;
    // Members are initialised in order: the ring and the drawing are kept before clearing.
    RefusableRead r{keep_undo(e, false), keep_drawing(e, false), begin_read(e, false)};
    e.m_add_file_remain_workrect = keep_area;
    return r;
}

RefusableRead keep_for_read(Cengine& e, bool keep_document) {
    if (!keep_document) reset_not_read();  // as begin_refusable_read
    KeptUndo undo = keep_undo(e, keep_document);
    // The optional lets the drawing be built inside the try and still be moved from after it.
    std::optional<KeptDrawing> kept;
    try {
        kept.emplace(keep_drawing(e, keep_document));  // its copy may open the edit and fill a slot
    } catch (...) {
        // The ring may already have been moved out of the engine, so it would be lost if the
        // exception left without this.
        restore_undo(e, undo);
        throw;
    }
    RefusableRead r{std::move(undo), std::move(*kept), {}};
    // Counted after the drawing was kept: with 12 pieces present, the read's own begin at index
    // 12.
    r.start.first_piece = e.piece_count();
    r.start.first_remark = static_cast<int>(e.m_remarks.size());
    return r;
}

RefusableRead keep_for_plain_read(Cengine& e, bool appends) {
    int keep_area = e.m_add_file_remain_workrect;
    e.m_add_file_remain_workrect = 0;  // no keep-area step: what a read appends is simply dropped
    RefusableRead r = keep_for_read(e, appends);
    e.m_add_file_remain_workrect = keep_area;
    return r;
}

void refuse_read(Cengine& e, RefusableRead& r) {
    restore_drawing(e, r.kept, r.start);
    // Comes last, so the undo counters end at their kept values whatever restoring the drawing did
    // to them.
    restore_undo(e, r.undo);
}

bool added_finite(const Cengine& e, const ReadStart& start, bool pieces_known) {
    // With pieces_known the loop starts at the end and visits no piece; added remarks are still
    // checked.
    const size_t first = pieces_known ? e.m_pieces.size() : static_cast<size_t>(start.first_piece);
    for (size_t i = first; i < e.m_pieces.size(); ++i)
        for (const auto& pl : e.m_pieces[i]->plines)
            if (!pl->all_finite()) return false;
    for (size_t i = static_cast<size_t>(start.first_remark); i < e.m_remarks.size(); ++i) {
        const Cremark& m = e.m_remarks[i];
        if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.size) || !std::isfinite(m.angle))
            return false;
    }
    return true;
}

int read_unusable(const Cengine& e, const ReadStart& start, bool pieces_known_finite) {
    // Refused points take precedence, so such a read reports 1 even if it also holds non-finite
    // values.
    if (points_refused()) return 1;
    return added_finite(e, start, pieces_known_finite) ? 0 : 2;
}

void unusable_message(Cengine& e, int why) {
    if (why == 1) e.message("file too large", "文件太大");
    else if (why == 2) e.message("format error!", "格式不对");
}

bool refuse_non_finite(Cengine& e, RefusableRead& r, bool pieces_known_finite) {
    // Judged before the restore, which takes away the additions being checked.
    const int why = read_unusable(e, r.start, pieces_known_finite);
    if (why == 0) return false;
    refuse_read(e, r);
    unusable_message(e, why);
    return true;
}

bool place_or_mirror(Cengine& e, const ReadStart& start) {
    if (e.m_add_file) {
        if (e.m_pieces.empty()) {
            // The edit is closed here, so a caller that gets false returns without closing it
            // again.
            close_read_edit(e);
            return false;
        }
        place_beside(e, start, false);
    } else if (e.m_special_mode == kSpecialFlipYOnOpen) {
        e.mirror_all_x_about_zero();
    } else if (e.m_special_mode == kSpecialFlipXOnOpen) {
        e.mirror_all_y_about_zero();
    }
    return true;
}

void KeptUndo::free() {
    ++theEngine.m_no_edits;
    for (auto& p : pieces) p.clear();
    for (auto& r : remarks) r.clear();
    --theEngine.m_no_edits;
    whole = false;
    slot = -1;
}

}  // namespace vorn
