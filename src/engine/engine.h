// The one engine object: it owns the drawing, the settings, the undo ring, the lists every
// output is made from and the machine-link state. Bodies live by family in src/engine/ and
// src/operations/; this header stays light so touching one family rebuilds one file.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings_record.h"

class Cpiece;
class Cpline;
struct Cgroup;
struct Cline;
struct Cremark;
struct jsonblock;
struct mpage;

class Cengine : public Csettings {
public:
    Cengine();
    ~Cengine();
    Cengine(const Cengine&) = delete;
    Cengine& operator=(const Cengine&) = delete;

    // Messages are English when the language setting is above 1, Chinese otherwise.
    const char* lang_text(const char* en, const char* zh) const { return m_language > 1 ? en : zh; }
    int message(const char* en, const char* zh, int style = 0) const;

    // ==== Drawing, edits and undo ring (geometry helper) ====
    // Every change opens an edit first (kind 1 geometry, 310 selection only, 410 one bulge);
    // the first edit of a command takes an undo snapshot; whoever started the command ends it.
    int begin_edit(int kind);
    int end_edit(int tag);

    // The ring of 20 snapshots of pieces and remarks (slot 20 is a spare nothing writes).
    int push_undo();
    int save_undo_slot(int slot);
    int undo();
    int redo();
    int apply_undo_slot();
    int restore_slot(int slot);
    int reset_undo();
    int clear_undo_slot(int slot);
    // What the Undo and Redo commands may offer; undo() and redo() test only the blocked flags.
    int undo_available() const;
    int redo_available() const;

    // Clearing. new_document(nullptr) also resets the ring and closes any open edit.
    int new_document(const void* keep);
    int delete_all_pieces();
    int delete_aux_pieces();
    int free_head_lists(int head);
    int deselect_head_lists(int head);
    int clear_selection();
    int clear_sort_keys();
    int reset_draw_state();
    int reset_page_state();
    int set_paging_mode(int on);
    int set_edit_mode(int mode);

    int update_extents(int force);
    int count_points() const;
    int write_spool_arr();

    // The document (owning arrays delete what they remove).
    std::vector<int> m_int_lists;
    std::vector<int> m_other_colors;
    std::vector<int> m_key_colors_met;
    std::vector<Cremark> m_remarks;
    std::array<std::vector<Cremark>, 21> m_undo_remarks;
    std::vector<Cline> m_lines;
    std::vector<Cgroup> m_groups;
    std::vector<std::unique_ptr<Cpiece>> m_aux_pieces;
    std::array<std::vector<std::unique_ptr<Cpiece>>, 21> m_undo_pieces;
    std::vector<std::unique_ptr<Cpiece>> m_pieces;
    std::array<std::vector<Cpline*>, 8> m_head_lists;  // head k: lists 2k-2 and 2k-1; not owning
    std::array<std::vector<mpage>, 4> m_page_tables;
    std::vector<jsonblock> m_json_blocks;

    // Edit and undo state.
    int m_pending_edit = 0;
    int m_undo_count = 0;
    int m_undo_head = 0;
    int m_undo_slot = 0;
    int m_undo_blocked = 0;
    int m_redo_blocked = 0;
    int m_has_arcs = 0;
    int m_no_edits = 0;  // above 0 while freeing storage that is not the drawing: no edit opens

    // Pick and tool state.
    int m_pick_piece = -1;
    int m_pick_pline = -1;
    int m_pick_point = -1;
    int m_edit_mode = 0;
    std::string m_mode_hint;
    int m_pick_mark = 0;
    int m_click_count = 0;
    int m_rubber_rect = 0;
    int m_rubber_line = 0;
    double m_rubber_from[2] = {-1, -1};
    double m_rubber_to[2] = {-1, -1};
    int m_move_preview = 0;
    double m_move_offset[2] = {0, 0};
    int m_rotate_preview = 0;
    double m_rotate_points[6] = {};
    int m_refine_select = 0;
    int m_paging_mode = 0;
    int m_send_lists_ready = 0;

    // View transform: screen x = (x - org x) * scale + off x, screen y = -((y - org y) * scale + off y).
    double m_view_scale = 0.32;
    double m_view_org_x = 0, m_view_org_y = 0;
    double m_view_off_x = 0, m_view_off_y = 0;
    int m_view_width = 0, m_view_height = 0;

    // Extents of the drawing and of the selection.
    double m_ext_min_x = 0, m_ext_min_y = 0, m_ext_max_x = 0, m_ext_max_y = 0;
    int m_point_total = 0;
    double m_sel_min_x = 0, m_sel_min_y = 0, m_sel_max_x = 0, m_sel_max_y = 0;
    double m_sel_length = 0;
    double m_total_area = 0;

    // Paging state that an edit resets.
    int m_split_done = 0;
    int m_page_count = 0;
    double m_page_step = 0;
    double m_prev_page_end = 0;
    double m_beam_split = 0;
    int m_now_page = -1;

    // Once-per-drawing marks, cleared by a new document.
    int m_compensated = 0;
    int m_pen_offset_done = 0;
    int m_mirrored_once = 0;
    int m_rotated_90 = 0;
    int m_inclined_once = 0;
    int m_picture_on = 0;
    // ==== end drawing ====


    // ==== Construction, folders and document lists ====
    std::string m_exe_dir;
    // ==== end construction ====


    // ==== Settings file ====
    // ==== end settings file ====


    // ==== Flow tables, flow files and the language file ====
    // ==== end flows ====


    // ==== Machine link ====
    // ==== end machine link ====
};

extern Cengine theEngine;
