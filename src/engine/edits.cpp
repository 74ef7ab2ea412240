// Edits and the undo ring, and the clearing operations of the document (new document, deleting
// pieces, send lists, selection, tool and paging state). Extents are in extents.cpp.
#include <algorithm>

#include "engine/engine.h"
#include "engine/page_table.h"
#include "geometry/cline.h"
#include "geometry/import_blocks.h"
#include "geometry/remark.h"

namespace {

constexpr int kRing = 20;  // slots 0..19 of the ring; slot 20 is a spare

// Freeing a drawing that goes with the ring, reader scratch and helper pieces changes nothing on
// show: while one of these lives, polyline copies and destructors open no edit (and so take no
// snapshot of what is being freed).
struct NoEdits {
    NoEdits() { ++theEngine.m_no_edits; }
    ~NoEdits() { --theEngine.m_no_edits; }
    NoEdits(const NoEdits&) = delete;
    NoEdits& operator=(const NoEdits&) = delete;
};

int undone_steps(int head, int slot) {
    int d = head - slot;
    return d < 0 ? d + kRing : d;
}

void bak_error() { theEngine.message("bak error", "bak error"); }

}  // namespace

int Cengine::open_edit(int kind) {
    if (kind != 10 && kind != 11 && kind != 12 && kind != kEditSelectionOnly) push_undo();
    m_pending_edit = kind;
    return 0;
}

int Cengine::end_edit(int tag) {
    if (m_end_edit_hook) m_end_edit_hook(tag);
    if (m_pending_edit == 0) return 1;
    if (tag != kEditSelectionOnly) {
        if (tag != kEditKeepPaging) reset_page_state();
        update_extents(1);
        m_measured_close = m_edit_serial;
    }
    if (m_sync_projector) write_spool_arr();
    m_pending_edit = 0;
    return 0;
}

int Cengine::push_undo() {
    int d = undone_steps(m_undo_head, m_undo_slot);
    if (m_undo_head < 0) m_undo_head = m_undo_slot = m_undo_count = 0;
    if (m_undo_slot >= kRing) bak_error();
    if (m_pending_edit == 0 || m_pending_edit == kEditSelectionOnly) m_pending_edit = 11;
    // The copy of a dense drawing is the largest an unattended job makes: where no undo can
    // follow, leaving it out spares its time and memory.
    if (m_undo_unseen > 0) return reset_undo();
    if (save_undo_slot(m_undo_slot) != 0) {
        m_undo_blocked = m_redo_blocked = 1;  // the program ends: no step may come back
        return 0;
    }
    if (++m_undo_slot >= kRing) m_undo_slot = 0;
    if (d > 0) m_undo_count -= d;  // the undone steps are dropped
    m_undo_count = std::min(m_undo_count + 1, kRing);
    m_undo_head = m_undo_slot;
    m_undo_blocked = 0;
    return 0;
}

int Cengine::save_undo_slot(int slot) {
    if (slot < 0 || slot > kRing) return 0;
    clear_undo_slot(slot);
    if (m_undo_pieces[slot].take(m_pieces) != 0) return 1;  // a signal: the slot stays empty
    m_undo_remarks[slot] = m_remarks;
    return 0;
}

int Cengine::clear_undo_slot(int slot) {
    if (slot < 0 || slot > kRing) return 0;
    m_undo_pieces[slot].clear();
    m_undo_remarks[slot].clear();
    return 0;
}

int Cengine::reset_undo() {
    m_undo_head = m_undo_slot = -1;
    m_undo_count = 0;
    m_undo_blocked = m_redo_blocked = 1;
    for (int k = 0; k < kRing; ++k) clear_undo_slot(k);
    return 0;
}

int Cengine::undo() {
    if (m_undo_blocked) return 1;
    int d = 0;
    if (m_undo_head == m_undo_slot) {
        // Keep the drawing on show, so that redo can come back to it.
        if (m_undo_slot >= kRing) bak_error();
        if (m_pending_edit == 0 || m_pending_edit == kEditSelectionOnly) m_pending_edit = 11;
        if (save_undo_slot(m_undo_slot) != 0) return 1;  // a signal: the program ends
    } else {
        d = undone_steps(m_undo_head, m_undo_slot);
    }
    if (m_undo_count - d > 0 && --m_undo_slot < 0) m_undo_slot = kRing - 1;
    // Walked back over the whole ring: compared around the ring, so it holds at every position.
    m_undo_blocked = m_undo_head == (m_undo_slot + kRing - 1) % kRing ? 1 : 0;
    apply_undo_slot();
    m_redo_blocked = 0;
    if (m_edit_mode == 29 || m_edit_mode == 80) {
        if (m_click_count > 2) --m_click_count;  // the undone click is forgotten
        else set_edit_mode(0);
    }
    return 0;
}

int Cengine::redo() {
    if (m_redo_blocked) return 1;
    int d = undone_steps(m_undo_head, m_undo_slot);
    if ((d > 0 || m_undo_blocked == 1) && ++m_undo_slot >= kRing) m_undo_slot = 0;
    m_redo_blocked = m_undo_head == m_undo_slot ? 1 : 0;
    apply_undo_slot();
    m_undo_blocked = 0;
    return 0;
}

int Cengine::undo_available() const {
    if (m_undo_head < 0) return 0;
    return m_undo_count - undone_steps(m_undo_head, m_undo_slot) >= 1 && !m_undo_blocked ? 1 : 0;
}

int Cengine::redo_available() const {
    if (m_undo_head < 0 || m_redo_blocked) return 0;
    return undone_steps(m_undo_head, m_undo_slot) >= 1 || m_undo_blocked ? 1 : 0;
}

int Cengine::apply_undo_slot() {
    ++m_edit_serial;
    if (m_undo_slot >= kRing) bak_error();
    if (m_pending_edit == 0 || m_pending_edit == kEditSelectionOnly) m_pending_edit = 10;
    restore_slot(m_undo_slot);
    clear_selection();
    m_has_arcs = 1;  // arcs may be back
    return 0;
}

int Cengine::restore_slot(int slot) {
    if (m_pending_edit == 0 || m_pending_edit == kEditSelectionOnly) m_pending_edit = 10;  // a restore takes no snapshot
    delete_all_pieces();
    if (slot < 0 || slot > kRing) return 0;
    m_pieces = m_undo_pieces[slot].copy_pieces();
    m_remarks = m_undo_remarks[slot];
    return 0;
}

int Cengine::new_document(const void* keep) {
    ++m_edit_serial;
    if (keep) {
        delete_all_pieces();
    } else {
        // The ring is reset below: a snapshot of the drawing that goes would only be freed.
        NoEdits quiet;
        delete_all_pieces();
    }
    delete_aux_pieces();
    if (!keep) reset_undo();
    {
        NoEdits quiet;
        m_lines.clear();
        m_groups.clear();
        m_remarks.clear();
        m_json_blocks.clear();
    }
    for (auto& t : m_page_tables) t.clear();
    free_head_lists(0);
    set_edit_mode(0);
    if (m_paging_mode) m_paging_mode = m_send_lists_ready = 0;
    m_compensated = m_pen_offset_done = m_mirrored_once = 0;
    m_rotated_90 = m_inclined_once = m_picture_on = 0;
    m_dropped_plines = m_dropped_points = 0;
    if (!keep) m_pending_edit = 0;
    reset_page_state();
    m_int_lists.clear();
    m_other_colors.clear();
    m_key_colors_met.clear();
    return 0;
}

int Cengine::delete_all_pieces() {
    // The first polyline freed would open the edit; opening it before anything goes lets the
    // snapshot see the drawing whole.
    for (const auto& p : m_pieces)
        if (!p->plines.empty()) {
            begin_edit(1);
            break;
        }
    free_head_lists(0);  // they point into the pieces
    auto doomed = std::move(m_pieces);
    m_pieces.clear();
    doomed.clear();
    return 0;
}

int Cengine::delete_aux_pieces() {
    NoEdits quiet;
    auto doomed = std::move(m_aux_pieces);
    m_aux_pieces.clear();
    return 0;
}

int Cengine::free_head_lists(int head) {
    for (int k = 1; k <= 4; ++k) {
        if (head != 0 && head != k) continue;
        m_head_lists[2 * k - 2].clear();
        m_head_lists[2 * k - 1].clear();
        m_page_tables[k - 1].clear();
    }
    return 0;
}

int Cengine::deselect_head_lists(int head) {
    for (int k = 1; k <= 4; ++k) {
        if (head != 0 && head != k) continue;
        for (Cpline* p : m_head_lists[2 * k - 2]) p->set_selected(0);
    }
    m_refine_select = 0;
    return 0;
}

int Cengine::clear_selection() {
    for (auto& p : m_pieces) p->select(0);
    for (Cremark& r : m_remarks) r.selected = 0;
    m_refine_select = 0;
    return 0;
}

int Cengine::clear_sort_keys() {
    for (auto& p : m_pieces)
        for (auto& pl : p->plines) pl->set_sort_key(0);
    return 0;
}

int Cengine::reset_draw_state() {
    m_click_count = 0;
    m_pick_piece = m_pick_pline = m_pick_point = -1;
    m_move_preview = m_rubber_line = m_rotate_preview = 0;
    return 0;
}

int Cengine::reset_page_state() {
    m_split_done = 0;
    m_page_count = 0;
    m_page_step = 0;
    m_prev_page_end = 0;
    m_now_page = -1;
    m_beam_split = 0;
    set_paging_mode(0);
    return 0;
}

int Cengine::set_paging_mode(int on) {
    if (on == m_paging_mode) return 0;
    if (on == 0) {
        m_paging_mode = 0;
        m_send_lists_ready = 0;
    } else if (on == 1) {
        m_paging_mode = 1;
        set_edit_mode(0);
        clear_selection();
    }
    return 0;
}
