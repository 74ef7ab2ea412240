// The one engine object: it owns the drawing, the settings, the undo ring, the lists every
// output is made from and the machine-link state. Bodies live by family in src/engine/ and
// src/operations/; this header stays light so touching one family rebuilds one file.
#pragma once

#include <atomic>
#include <cstdint>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/codes.h"
#include "engine/undo_snapshot.h"
#include "flows/flow_table.h"
#include "settings/settings_record.h"
#include "engine/shx_record.h"

class QImage;
class QPainter;
class QPen;
class Cpiece;
class Cpline;
struct Cpt;
struct MachineQuery;
struct NearCleanPieces;
class OvershootScan;
struct TaskEdits;

// Set on a pool thread while it runs a step of run_piece_steps (engine/worker_steps.h): the
// engine writes of the geometry go to the step's record instead.
extern constinit thread_local TaskEdits* t_task_edits;
int task_begin_edit();
void task_note_arcs();
void task_drop_head_lists();
int task_message(const char* text, int style);
namespace vorn {
struct NetAddr;
}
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
    // (bodies: engine/edits.cpp, engine/extents.cpp, engine/tools.cpp)
    // Every change opens an edit first (kind 1 geometry, 310 selection only, 410 one bulge);
    // the first edit of a command takes an undo snapshot; whoever started the command ends it.
    // The first test is inline: a large change calls it once per point, nearly always with
    // its edit open already.
    int begin_edit(int kind) {
        if (t_task_edits) return task_begin_edit();
        ++m_edit_serial;
        if (m_no_edits > 0 || (m_pending_edit != 0 && m_pending_edit != kEditSelectionOnly)) return 0;
        return open_edit(kind);
    }
    int open_edit(int kind);  // the rest of begin_edit: the snapshot and the edit's kind
    int end_edit(int tag);
    // True when the last edit closed by end_edit measured every box and the extents and no edit
    // has begun since: every change begins one, so they still hold.
    bool extents_hold_since_close() const { return m_pending_edit == 0 && m_measured_close == m_edit_serial; }
    // Called with every tag end_edit is given, before anything else; tests watch the tags
    // commands close their edits with.
    void (*m_end_edit_hook)(int tag) = nullptr;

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
    std::array<UndoSnapshot, 21> m_undo_pieces;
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
    // Sets m_has_arcs, or the running step's record of it.
    void note_arcs() {
        if (t_task_edits) task_note_arcs();
        else m_has_arcs = 1;
    }
    int m_no_edits = 0;  // above 0 while freeing storage that is not the drawing: no edit opens
    // Above 0 while nobody can ever undo the edits made (the run ends after them): they take no
    // snapshot, and the ring is emptied instead, so no undo goes back past them.
    int m_undo_unseen = 0;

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
    // The select tools dialog's last choices, kept for the session only: previous-selection
    // mode, kind, pen, size rule, max, attribute rule, direction rule, min.
    int m_seltool_mode = 0, m_seltool_kind = 0, m_seltool_pen = 0, m_seltool_size = 0;
    double m_seltool_max = 0;
    int m_seltool_attr = 0, m_seltool_trend = 0;
    double m_seltool_min = 0;
    int m_delete_after_select = 0;  // the long and short selections delete what they chose
    int m_paging_mode = 0;
    int m_send_lists_ready = 0;

    // View transform: screen x = (x - org x) * scale + off x, screen y = -((y - org y) * scale + off y).
    double m_view_org_x = 0, m_view_org_y = 0;
    double m_view_off_x = 0, m_view_off_y = 0;
    int m_view_width = 0, m_view_height = 0;

    // Extents of the drawing and of the selection.
    double m_ext_min_x = 0, m_ext_min_y = 0, m_ext_max_x = 0, m_ext_max_y = 0;
    // What breaking at page lines dropped where nothing is ever sent, since the drawing was
    // opened: the left-out report counts it with what the send held back outside the work area.
    int m_dropped_plines = 0, m_dropped_points = 0;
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
    // (bodies: engine/engine.cpp)
    // Creates the working folders from the folder settings (start-up, after the settings load).
    void make_working_dirs();
    // Index of the picture encoder for a MIME type and its 16-byte id; -1 when there is none.
    int get_encoder_clsid(const std::string& mime, unsigned char clsid[16]) const;

    std::string m_exe_dir;  // program folder, ends in '/'
    std::string m_pce_save_path, m_projector_path, m_log_path, m_usb_path;  // settings, Windows form
    std::string m_monitor_dir, m_pce_save_dir, m_projector_dir, m_log_dir, m_usb_dir;  // resolved
    std::string m_old_dir, m_log_picture, m_pdf_dir;
    std::string m_monitor_masks[10];

    std::mutex m_lock_a;  // the background picture
    std::mutex m_lock_b;  // the positions of heads 1 to 4

    std::unique_ptr<QPen> m_pen_dot;    // dotted grey: pen-up moves
    std::unique_ptr<QPen> m_pen_solid;  // solid light red

    Cshxfont m_big_font, m_ascii_font;
    double m_big_font_offset = 0, m_ascii_font_offset = 0;  // vertical offsets in percent
    // ==== end construction ====


    // ==== Settings file ====
    // (bodies: settings/settings_file.cpp)
    // selector 0 "xparam.dat", 1 "xparam.bak", 10 and 11 the same with an 8-byte header.
    int load_params(int selector);  // 0 read, 1 cannot open, 2 wrong header or near distance
    int save_params(int selector);  // 0 written, 1 cannot write (after a message)
    int apply_accuracy_level();     // near distance and delete-point error from the level

    double m_ui_factor = 1.0;  // interface scale factor (1.0 at 96 dpi), derived at each load
    bool m_ui_scale_derived = false;  // a settings file was read: only then is the scale derived
    // ==== end settings file ====


    // ==== Flow tables, flow files and the language file ====
    // (bodies: flows/flow_rows.cpp, engine/lang.cpp, flows/flow_file.cpp)
    flow_table m_flows[kFlowTables];  // 0 the main flow, 1 to 9 the sub flows
    int m_flow_recording = 0;         // armed by the flow page; one command records, then it drops

    // Selector 0 "oplist.dat", 1 to 99 "oplist.bak" (program folder), 100 or more path.
    int read_flow_file(const std::string& path, int selector);
    int write_flow_file(const std::string& path, int selector);
    void save_flows();  // "oplist.dat" then "oplist.bak"; results not checked

    // Rows of the main flow.
    int flow_add(int code, double param);
    int flow_delete(int row);
    int flow_swap_next(int row);
    int flow_move_to_end(int row);
    int swap_flow_rows(int row);
    int move_flow_row_top(int row);

    std::string flow_name(int k) const;
    void set_flow_name(int k, const std::string& name);
    int store_sub_flow(int k);
    int load_sub_flow(int k);

    // "lang.ini" in the program folder: lookups of an English key, at most 31 characters,
    // the key itself when the file or the entry is missing.
    std::string lang_menu(const std::string& key) const;
    std::string lang_button(const std::string& key) const;
    int lang_seed_key(const std::string& section, const std::string& key, const std::string& path);
    int init_lang();
    // The caption a window shows for an English/Chinese pair under the language setting.
    // Menus: false in language 0, where the menu resource's own caption stays.
    bool lang_menu_caption(const std::string& en, const std::string& zh, std::string* out) const;
    std::string lang_button_caption(const std::string& en, const std::string& zh) const;
    // ==== end flows ====


    // ==== Machine link ====
    // (bodies: machine/link.cpp)
    // Heads are addressed by index 0..3 in commands and by number 1..4 in queries.
    int send_machine_cmd(const char* text, int len, int head);
    int send_machine_text(const std::string& text, int head);   // text and its NUL
    int send_machine_twice(const std::string& text, int head);  // start, pause, cancel buttons
    int connect_timeout(int sock, const vorn::NetAddr& to);
    int close_socket(int sock);
    int send_udp_string(const std::string& text, int a, int b, int c, int d, int port);
    int machine_exchange(const MachineQuery& q, std::vector<int>* values);
    int close_machine_link(int pause_ms);  // "init2" to head 1, then the link closes
    bool link_is_tcp() const { return m_port == 5001 || m_port == 1235; }
    int head_address(int head, uint32_t* ip) const;
    int link_socket(const vorn::NetAddr& to);
    void close_all_links();

    // One persistent TCP link per destination (head, or companion address).
    struct Clink {
        uint32_t ip = 0;
        int port = 0;
        int sock = -1;
    };
    Clink m_links[8];
    std::atomic<int> m_sock{-1};          // the link used last
    std::atomic<int> m_sock_connected{0};  // 1 while a persistent link is up
    std::atomic<int> m_link_busy{0};
    std::atomic<int> m_head_timeout[4]{};
    std::recursive_mutex m_link_lock;      // one exchange at a time on the shared links
    int m_job_pieces = 0;
    int m_job_plines = 0;
    std::string m_file_path;
    // ==== end machine link ====


    // ==== Transforms, point clean-up, hit tests and arc flattening ====
    // (bodies: operations/placement.cpp, operations/arcs.cpp)
    // Chords for flattening an arc of radius r and this sweep (never below 6).
    int arc_segments(double r, double sweep) const;
    int smash_arcs(int only_selected);  // 1 when no arcs are known to exist

    // Placement and whole-drawing transforms; remarks move with moves and rotations only.
    int close_to_axis();
    int close_to_axis_top();
    int align_right_bottom();
    int align_left_x();
    int align_bottom_y();
    int close_to_origin();
    int move_all(double dx, double dy);
    int move_selected(double dx, double dy);
    int rotate_all(double angle, double cx, double cy);
    int rotate_selection(double angle, int has_centre, double x, double y);
    int exchange_xy();
    int toggle_rotation_90();
    int mirror_x(int type);
    int mirror_y(int type);
    int mirror_all_x_about_zero();
    int mirror_all_y_about_zero();
    int incline_x(double k, double y0);              // 0, -1 refused, -2 already inclined
    int incline_y(double k, double x0, int per_page);
    int scale_pieces(double sx, double sy, int type, int selected_only, double px, double py, int first);

    // The hit record of the last segment-mode hit (Cpline::hit_test).
    int m_hit_near_end = 0;
    double m_hit_along = 0;
    double m_hit_x = 0, m_hit_y = 0;
    // ==== end transforms ====


    // ==== Shape builders, size marks, ends, corners and placement ====
    // (bodies: shapes/shape_add.cpp, geometry/extend.cpp)
    // Each adds its shape as a new piece at the end of the drawing; 0 done, 1 nothing added.
    int add_line(int pen, double x1, double y1, double x2, double y2);
    int add_corner_mark(int pen, double x1, double y1, double x2, double y2, double x3, double y3);
    // Pen 0 takes the picked polyline's pen, else 6.
    int draw_arc(double cx, double cy, double sx, double sy, double sweep, int pen);
    // sides 0 (below 3) a smooth circle, else a regular polygon starting right of the centre.
    int add_circle(int pen, double cx, double cy, double r, int sides);
    int add_ellipse(int pen, double x1, double y1, double x2, double y2, int segments);
    // Cpiece::extend with m_extend_dist on the selected polylines of every piece.
    int extend_ends(int mode, int steps, double angle);
    // ==== end shape builders ====


    // ==== Document lists, counts and clean-ups ====
    // (bodies: engine/counts.cpp, engine/lists.cpp, operations/cleanup.cpp)
    // Adding stores heap copies and empties the argument; 0 done, 1 refused (nothing to add).
    int add_piece(Cpiece& piece);
    int add_piece_plines(Cpiece& piece);
    int add_pline(Cpline& pl);
    int add_pline_aux(Cpline& pl);
    int insert_piece_from_pline(int index, Cpline& pl);
    // -1 for an index out of range, 1 when the piece already lies there, 0 after the move.
    int move_piece_order(int anchor, int moved, int after);
    int move_pline_to_piece(int target, int source, int n, int second);
    int pieces_from_lines();

    int reverse_group_order();
    int reverse_selected();

    // Counts and queries; "pens" set counts only polylines whose pen is not 0.
    int piece_count() const;
    int find_piece(const Cpiece* piece) const;
    int count_plines(int pens) const;
    int count_selected_pieces() const;
    int count_selected_plines(int pens) const;
    int count_selected_points() const;
    int count_selected_remarks() const;
    int count_plines_of_pen(int n) const;
    int count_selected_plines_of_pen(int n) const;
    int count_points_of_pen(int n) const;
    double length_of_pen(int n) const;
    int count_arcs();
    int total_area(int all);
    int find_key_index(int key) const;
    Cpt picked_point() const;
    int picked_pen() const;
    // Resets an out-of-range page length setting to 0.
    double page_end_x();

    int selection_extents(int force);
    int selection_box(double& x0, double& y0, double& x1, double& y1, int selected);
    int selected_plines_box(double& x0, double& y0, double& x1, double& y1);

    int mark_line_span_long();
    int reduce_mark_lines(int y_too);
    int mark_line_corners(int circles, double inset);
    int shrink_to_center(double size);

    // Shared by the operations that empty pieces or split polylines.
    int delete_piece(int i);
    // Every piece doomed[i] marks (or every empty one) in one stable pass, with delete_piece's
    // edit and dropped send lists, once; the number of pieces removed.
    int delete_pieces_marked(const std::vector<char>& doomed);
    int delete_empty_pieces();
    // The send lists point into the pieces: dropped before a polyline they may hold is freed.
    int drop_head_lists();
    int remove_segment(int piece, int pline, int k, int new_piece);
    int join_lines();  // -100 when the path list is empty
    // Clean-ups the readers run right after an import.
    int del_isolated_points(double d);
    int del_full_span_lines();
    int break_at_pen_up(int only_selected);
    // ==== end document lists ====


    // ==== Import frame and readers ====
    // (bodies: operations/cleanup.cpp, shapes/shape_reader.cpp, operations/pens.cpp)
    // Readers return 0 when the file was read (also when it held nothing usable), 1 when it was
    // refused or (HPGL) left no piece, -1 when the opened file cannot be read.
    // HPGL mode: 0 interactive, 1 hot folder (silent), 2 print file into the auxiliary list.
    int read_hpgl(const std::string& path, int mode);
    int read_dxf(const std::string& path);
    // Reads a file by its extension through one dispatcher's table (ImportFrom in
    // import/frame.h); -2 when the table has no reader for it (nothing read).
    int read_by_extension(const std::string& path, int from);
    // Remarks from index from on: x about cx by sx, y and size about cy by sy (not for |s| <= 3e-4).
    int scale_remarks(double sx, double sy, int selected_only, double cx, double cy, int from);

    // Pens for imported paths.
    int map_pens_on_import();
    int pen_for_color(int color);
    static int pen_from_code(int b0, int b1, int b2, int b3);  // bytes of a tag, b0 the lowest

    // Clean-ups the readers run right after a read. The measured form also measures each
    // piece's boxes (calc_box(1)) right after its clean-up, while its points are in the cache,
    // and sets the extents from them as update_extents(1) would: a read whose open edit closes
    // next needs no second pass over a large drawing. boxes_hold: every piece's boxes were
    // measured when it was added and no point has changed since, so a piece the clean-up
    // leaves as it was keeps them. known, heeded only with boxes_hold: the pieces the reader
    // found the clean-up at d leaves as they are, whose walk is skipped.
    int del_near_points(double d);
    int del_near_points_measured(double d, bool boxes_hold, const NearCleanPieces* known = nullptr);
    int del_mid_points(double e);
    int split_at_return_to_start(int unused);
    // del_near_points(near), split_at_return_to_start and update_extents(1) in turn, with the
    // edit open (a read's): each piece visited once, while its points are in the cache.
    int del_near_and_split_read(double near);

    // Shapes the readers add.
    int draw_arc2(double cx, double cy, double r, double a0, double a1, int pen, int count);
    int add_ellipse_arc(int pen, double cx, double cy, double rx, double ry, int count, double rot, double a0,
                        double a1);
    int add_ellipse_arc_dxf(int pen, double cx, double cy, double rx, double ry, int count, double rot,
                            double a0, double a1);
    int add_page_end_line(int mode);

    int m_splt = 0;            // 1 only while a .splt file is read
    std::string m_text;        // UTF-8: the last label or text read
    int m_auto_end_line = 0;   // menu switch "auto add endline"
    int m_end_line_sp = 4;     // pen and distance of the page end line
    double m_end_line_gap = 5.0;
    // ==== end import ====


    // ==== Pages, beams, path list and send lists ====
    // (bodies: engine/pages.cpp, machine/send_lists.cpp, machine/pathlist.cpp)
    // Membership of the current page (or, paging off, of the work area); indices must be valid.
    int piece_in_page(int i);
    int piece_in_work_area(int i);
    int remark_in_page(int i);
    int remark_in_work_area(int i);
    // Label items: pieces (label type below 100), remarks (100 to 199), none (200 and above).
    int in_page(int i);
    int next_in_page(int i);
    int label_index_out_of_range(int i);
    // Page stepping: 0 set up, 1 refused or failed; the split also 2 when a sum check failed.
    int first_page();
    int next_page();
    int split_pages(int adjust);
    int compute_page_step();  // 0 found, 1 reported failure (paging reset), -100 no pieces
    int record_page_entry(int head_type);
    // Side tests of a beam split: min = far side, max = near side.
    int beam_side_min_x(int i, double split);
    int beam_side_max_x(int i, double split);
    int beam_side_min_y(int i, double split);
    int beam_side_max_y(int i, double split);
    int piece_in_zone(int i, int zone);
    // Selections the beam assignment makes.
    int select_all();
    int select_by_pen_in_page(int n);
    int deselect_by_pen(int n);

    // Head send lists (m_head_lists) and the path list (m_lines, m_groups).
    int collect_send_list(int only_selected, int head);
    int build_send_lists(int only_selected, int head);
    int assign_beam(int head);  // 0, 1 this head takes nothing, -100 no pieces or heads too far apart
    int beam_split_position();
    int build_path_list(int mode, int zone);
    int group_bounds(int ignored, int keep);

    // Writers of the page snapshots: 0 written, 2 cannot create, 1 version out of range.
    int write_pce(const std::string& path, int version, int password);
    int write_pagepos();

    static constexpr int kMaxPages = 300;  // the split tables and "pagepos.dat" hold 300 pages
    int m_split_index = 0;
    int m_page_notices = 0;
    int m_conti_cutting = 0;
    std::string m_job_name;
    double m_laser_point[2] = {0, 0};
    double m_page_pos[kMaxPages] = {};
    int m_page_plines[kMaxPages] = {};
    int m_beam_plines[4][kMaxPages] = {};
    int m_split_ignore_sp1 = 4;
    int m_split_ignore_sp2 = 8;
    // The live drag of the selection, set by the view; the projector lists show a drag copy.
    int m_drag_active = 0;
    double m_drag_dx = 0, m_drag_dy = 0;
    // ==== end pages ====


    // ==== Job outputs and the send driver ====
    // (bodies: machine/plt_out.cpp, engine/pages.cpp, machine/arr_file.cpp)
    // File writers return 0 when written and kWriteCannotCreate when the file cannot be created.
    int write_arr(const std::string& path);
    int read_arr(const std::string& path);  // 0 read; -1 cannot open; 1 refused (drawing kept)
    int write_plt(const std::string& path, int print);  // -1 nothing to write
    int build_plotter_text(int dialect);  // 0 built, 1 empty head list, 255 no pieces
    int send_usb_job();  // 0 sent, 1 no request, 2 no library, 3 no entry, 5 open, 6 not ready, 7 write
    int write_spool_cursor();
    int read_pagepos();  // 0 read, 1 missing, 2 refused (paging state kept)
    int write_ufl(int only_selected, int head, int file_number);
    int select_this_page();
    int select_in_work_area();

    std::string m_usb_job;         // the plotter text a USB send writes, in the system code page
    int m_usb_send = 0;            // jobs go to the machine over USB
    int m_usb_file_number = 0;     // "ufile_%d.ufl" of the U-disk transport
    int m_spool_counter = 0, m_cursor_counter = 0;
    double m_cursor_pt[2] = {}, m_cursor_pt2[2] = {};
    int m_cursor_kind = 0;
    int m_vm_return_home = 0;
    int m_page_total = 0, m_page_total4 = 0;
    int m_drawing_changed = 0;
    // The U-disk job: point records (20 bytes each) and the page table of a paged job.
    static constexpr int kUflMaxPoints = 800000;
    std::string m_ufl_points;
    int m_ufl_fill = 0, m_ufl_count = 0;
    std::vector<int> m_ufl_page_ends;
    std::vector<double> m_ufl_page_pos;
    double m_ufl_split = 0;
    // ==== end outputs ====


    // ==== Painting ====
    // (bodies: engine/paint.cpp)
    // The engine paints its own lists into the view's back buffer, a QPainter on a QImage:
    // the send lists first, then the drawing with its pen-up moves, numbers and tool marks.
    int paint_pieces(QPainter& dc);
    int paint_send_lists(QPainter& dc);
    int paint_penup(QPainter& dc);
    // Screen point of a model coordinate, truncated toward zero and clamped to
    // +-kScreenLimit first, so no double-to-int conversion overflows at any zoom.
    int screen_x(double x) const;
    int screen_y(double y) const;
    // Colour of a pen (Windows colour value); a pen outside the 20-entry tables, possible
    // from files, takes a fallback grey instead of reading past them.
    uint32_t pen_color(int sp, int selected) const;

    static constexpr int kScreenLimit = 100000000;
    static constexpr double kMaxViewScale = 10000.0;  // pixels per mm
    static constexpr double kMinViewScale = 1e-6;

    std::unique_ptr<QPen> m_pen_arrow;   // start marks: rebuilt by every paint of the drawing
    int m_paint_index = 0;               // the piece being painted
    int m_show_inner_sequence = 0;       // numbers of the polylines inside each piece
    int m_click_sort_next = 0;           // pieces already ordered by clicks (edit mode 26)
    int m_fit_view = 1;                  // the next paint fits the work area into the view
    double m_inch_factor = 1.0;          // 25.4 while rulers and sizes read in inches
    std::shared_ptr<QImage> m_picture;   // the background picture; under m_lock_a
    int m_run_index = 0;                 // polylines the cut-order simulation has shown
    // ==== end painting ====


    // ==== Status polling and job transfer ====
    // (bodies: machine/status_poll.cpp, machine/transfer.cpp)
    // What the last status reply of one head said (reply positions in the comments).
    struct Cheadstatus {
        double x = 0, y = 0;        // 0, 1: head position, mm
        int w[13] = {};             // 2..12: status words by reply position (w[0], w[1] unused)
        double laser[2] = {};       // 13, 14: laser pointer offset, mm
        int cut_count = 0;          // 15
        double offset2[2] = {};     // 16, 17: second marker offset, mm
        double origin_off[2] = {};  // 18, 19: machine coordinate offset, mm
        double offset3[2] = {};     // 27, 28 of the printer-aware replies, mm
        double pos_extra[3] = {};   // the old boards' "pos" reply after x and y, mm
        int code70 = 0;             // a kind 6 or 7 reply carried feedback 70
        int idx4 = 0;               // position 4 of the line-index reply
        int running() const { return w[3]; }
        int origin_found() const { return w[4]; }
        int paused() const { return w[5]; }
        int feedback() const { return w[7]; }
        int line_index() const { return w[11]; }
        int points_done() const { return w[12]; }
    };

    // Status polling (status_poll.cpp). Heads are numbered 1..4.
    int poll_machines(int force);
    int query_que(int head, int head_number, int kind);
    int query_sts(int head);
    int query_ms2(int head);
    int query_msg(int head);
    int query_msg_old(int head);
    int query_idx(int head);
    int query_pg0();
    int get_register(int reg, int* value, int local_port, int head);
    int send_list_points(int head_type);
    int progress_pline_head1(int n);
    int progress_pline_head2(int n);
    int progress_pline_head3(int n);
    int progress_pline_head4(int n);
    int progress_page_index(int n, int unused);

    std::atomic<int> m_board_date{0};  // generation digit + yymmdd, learned from the machine
    // Cells the worker's polls write and the window reads are atomic; the status blocks and
    // head positions are written and read under m_lock_b.
    std::atomic<int> m_run_display{0};  // "show run index" / "select worked" follow the machine
    Cheadstatus m_head_status[4];
    Cheadstatus m_latest_status;  // the last "que" kind 7, 13 or 14 reply of any head
    std::atomic<int> m_poll_result[4]{};
    std::atomic<int> m_poll_failures[4]{};  // failed polls in a row per head
    std::atomic<int>& m_conti_ticks = m_poll_failures[0];
    int m_poll_successes = 0;  // good polls of head 1 on the newest boards
    // The poll thread's own: when it first found a head flagged, for its retry (status_poll.cpp).
    bool m_poll_held = false;
    uint32_t m_poll_held_since = 0;
    double m_head_pos[2] = {};       // head 1, drawn by the view
    double m_laser_offset[2] = {};   // head 1
    double m_origin_offset[2] = {};  // head 1
    int m_fbk_head1 = -1;
    // Head 1's position and offsets as one consistent reading, taken under m_lock_b.
    struct Chead1 { double pos[2], laser[2], origin[2]; };
    Chead1 head1();
    // Marks the machine measured: "que" kind 8 fills the source table, kind 18 the target
    // table (camera positions), mm; the perspective corrections read them.
    int m_cam_mark_count = 0;
    double m_cam_src_x[20] = {}, m_cam_src_y[20] = {};
    double m_cam_dst_x[20] = {}, m_cam_dst_y[20] = {};
    int m_machine_counters[20] = {};
    int m_machine_page = 0;
    int m_conti_extra_wait = 0;

    // Job transfer (transfer.cpp): the send list of one head as numbered packets with echoes.
    int send_to_net(int mode, int head, double dx, double dy);
    int send_to_net_binary(int mode, int head, double dx, double dy);
    int transfer_job(bool binary, int mode, int head, double dx, double dy);
    std::string trailer_text() const;  // "end...", "endt..." or "page..." of the current page
    int transfer_list(int head) const;  // index into m_head_lists of the list a transfer sends

    int m_send_index = 0;          // running point index; a page without handshake carries it on
    std::string m_send_message;    // the status text each step rewrites
    double m_job_box[4] = {};      // min x, max x, min y, max y of the pages sent in a run
    int m_send_heads = 1;          // decimal digit per head: 1, 10, 100, 1000 and sums
    int m_beam_sel_count[4] = {};  // polylines chosen for each beam
    int m_pen_filter = 0;          // 1, 3: pen 1 held back; 2: only pen 1
    int m_sent_page = -1;
    int m_first_page = 1;          // the page run restarts: handshake and box anew
    int m_last_page = 1;
    double m_split_base = 0;
    int m_last_line_index[4] = {-1, -1, -1, -1};  // line index each head reported last
    // ---- continuous cutting ----
    // (used in: commands/conti_cut.cpp, commands/conti_commands.cpp, machine/supervision.cpp)
    // Per head (index head - 1): given up after too many silent polls; finished the current
    // page (the page switch consumes it); sent the page and awaited to receive and start it.
    std::atomic<int> m_link_lost[4]{};
    std::atomic<int> m_page_done[4]{};
    std::atomic<int> m_wait_start[4]{};
    int m_last_page_sent = 0;        // the last send held the last page
    int m_auto_next_page = 0;        // the last page advance was the continuous run's own
    int m_print_cut_continuous = 0;  // print and cut page after page
    // ---- end continuous cutting ----
    // ==== end status and transfer ====


    // ==== head supervision and the one-page continue ====
    // (used in: machine/supervision.cpp, commands/conti_commands.cpp)
    // Heads 1 and 2: the head's panel asked for the next step. No reply field says so yet,
    // so the polls leave it at 0; the view's tick serves it when set.
    std::atomic<int> m_head_request[4]{};
    int m_run_index2 = 0, m_run_index3 = 0, m_run_index4 = 0;  // polyline heads 2 to 4 reached
    int m_conti_wait_feedback_first = 0;  // one page continue watches head 1 first; not stored
    // ==== end head supervision and the one-page continue ====


    // ==== Application: worker-thread cells and start-up state ====
    // (bodies: app/worker.cpp)
    // Cells the worker thread shares with the interface thread; each is read and written whole.
    std::atomic<int> m_usb_send_request{0};        // the send command asks for a USB transfer
    std::atomic<int> m_usb_send_result{0};         // worker: 1 sent, -1 failed; timer 3 resets it
    // Heads 1 to 4 (element 0 unused): busy as the head last reported; the worker copies it
    // from each good poll and gives it up after 16 failed polls (m_poll_failures).
    std::atomic<int> m_head_busy[5]{};
    std::atomic<int> m_poll_passes{0};
    std::atomic<int> m_picture_reload{0};     // a background-picture reload is pending
    std::atomic<int> m_repaint_ticks{0};      // timer-3 ticks that repaint the whole view
    // The picture-reload step the worker runs while a reload is pending; it changes nothing.
    int reload_picture(int flag, int rotate_type);

    std::string m_start_title;  // start file name without folder and extension
    std::string m_start_path;   // start file as given on the command line

    // Switches that menu commands set or flip and the menus show as check marks.
    int m_same_circle_to_sp7 = 0;
    int m_cross_to_circle = 0;
    int m_reduce_sp7_mark = 0;
    int m_select_nc_hole = 0;
    int m_select_nc_text = 0;
    int m_part_tail_i_notch = 0;
    int m_show_nc_label = 1;
    // The centre "pick center" took and "recenter" moves to; memory only.
    double m_pick_center_x = 0.0, m_pick_center_y = 0.0;
    int m_sync_cursor = 0;
    int m_non_send_next_page = 0;
    int m_del_z_shape = 0;
    int m_del_sharp_corner = 0;
    int m_sharp_groove = 0;
    int m_add_monitored = 0;  // "add monitor" of the add-file prompt; not stored
    // ==== end application ====


    // ---- Drawing-wide queries ----
    // (bodies: operations/drawing_queries.cpp, geometry/overcut.cpp)
    // Polylines holding a coordinate that is no number are never hit and never contain.
    // 1 when the segment crosses some polyline of the drawing (Cpline::first_crossing).
    int segment_hits_any_pline(double x1, double y1, double x2, double y2);
    // 1 when the cached boxes of a and b are more than d apart.
    int boxes_apart(const Cpline& a, const Cpline& b, double d) const;
    // 1 when the point lies strictly inside some closed polyline of the drawing.
    int point_inside_any_pline(double x, double y);
    // 1 when a knife running on from (px, py) along the unit direction (ux, uy) for len
    // ends inside a closed polyline or crosses a line on the way; the first 0.03 is not
    // tested, so the vertex's own segments never count.
    int overshoot_hits(double px, double py, double ux, double uy, double len);
    // While a straightening pass runs: its index of the drawing, which overshoot_hits reads
    // instead of every polyline (operations/overshoot_scan.h).
    OvershootScan* m_overshoot_scan = nullptr;
    // ---- end drawing-wide queries ----

    // ---- Clean-up operations ----
    // (bodies: operations/cleanup_ops.cpp)
    // Each works on the whole drawing and leaves the edit open for the caller; all return 0.
    // Polylines holding a coordinate that is no number are never compared, cut or removed.
    int del_repeat_plines(double tol, int only_selected, int extend, double extend_dist);
    int del_overlap(double tol, int only_selected);
    int del_same_span(double tol);
    int del_z_nodes(double max_len, double min_angle, double max_angle, double max_error, int del_two);
    int del_sharp_corner(double max_error, double max_angle, double after_angle);
    int delete_selected();
    int del_outer_frame();
    // 1 when b is a copy of a moved by b[0] - a[0], each vertex within the near distance.
    int same_shape_shifted(const Cpline& a, const Cpline& b, int refuse) const;
    // ---- end clean-up operations ----
    // ---- Break operations ----
    // (bodies: operations/break_ops.cpp)
    // Polylines of the whole drawing (or the selection) broken, and pieces separated into one
    // piece per polyline. None opens or ends an edit of its own. Polylines holding a
    // coordinate that is no number are passed over.
    int break_at_up(int only_selected, int type, int extend);
    int break_outward();
    int break_at_vertex(int only_selected);
    // Polylines 1.. of the piece become pieces in front of it; 1 when it has fewer than 2
    // (or the index is outside the list).
    int split_piece(int index);
    // type 0 long lines at page lines, 1 every line at the work-area edge, 2 at registration
    // marks (pen 7), 3 half break. 1 after the "mark error" message, and, with nothing
    // broken, for a pitch below 1 mm or extents that are no numbers or too far out.
    int break_long(int type);
    int break_at_cross(int insert_point, int only_selected);
    // 1 when a polyline of the piece was broken (or the index is out of range).
    int break_piece_at_cross(int index, int only_selected);
    // ---- end break operations ----
    // ---- Piece sorting and manual cutting order ----
    // (bodies: operations/manual_order.cpp, operations/sorting.cpp)
    // Pieces are cut in list order; these reorder the list (all return 0). A piece whose
    // coordinates are not all numbers is never chosen and drifts back like a registration mark.
    int sort_pieces_near(int type, double weight, int move_first, int same_pen_only);
    int sort_pieces_directional(int mode, double weight, int move_first);
    int sort_pieces_zones(int type, double gap, int edge);
    // The manual orders move the fully selected pieces; position is 0-based.
    int order_first();
    int order_last();
    int order_forward();
    int order_backward();
    int order_set_sequence(int position);
    // The list becomes the pieces at these old indices, in this order, under one edit;
    // 1 when the order changed, 0 (no edit opened) when it is the same.
    int apply_piece_order(const std::vector<int>& order);
    // ---- end piece sorting and manual cutting order ----
    // ---- Start-point and inner-sort operations ----
    // (bodies: operations/start_sort_ops.cpp)
    // Whole-drawing loops over the per-piece steps; they leave the edit open for the caller
    // and return 0. Polylines holding a coordinate that is no number are left as they are.
    // Cpiece::change_start (type, only_selected) on every piece, last to first.
    int change_start(int type, int only_selected);
    // Cpiece::sort_inner on every piece (only the fully selected ones when asked).
    int sort_key_ops(int criterion, double weight, int reverse_ok, int only_selected);
    // Bars of strips and frames: vertical bars merged into the first piece, horizontal ones
    // into the second, each cut from the bottom up; one_direction turns every bar toward
    // smaller coordinates.
    int sort_bars(int one_direction, int keep_vertical_place, int link_after);
    // ---- end start-point and inner-sort operations ----
    // ---- Gap linking, merging and making pieces ----
    // (bodies by family: operations/gap_linking.cpp, closing_ops.cpp, outline_gathering.cpp,
    // collinear_merge.cpp, segment_gaps.cpp)
    // All return 0 (gap_in_segment 1 when refused) and leave the edit open for the caller; a
    // polyline holding a coordinate that is no number is never linked, merged, split or gathered.
    // Joins polyline 0 of pieces end to start (type 0), end to end (1) or start to start (2)
    // within gap_min..gap_max and, below 162 degrees, a turn below angle (radians).
    int link_gaps(int type, double gap_max, double gap_min, double angle, int only_selected);
    int link_gaps_all(double gap, double angle, int only_selected, int only_in_piece);
    int link_gaps_in_pieces(int type, double gap_max, double gap_min, double angle, int only_selected);
    int close_plines(double d, int only_selected);
    int close_small_gaps(double d);
    int merge_collinear(double tol, int only_selected);
    int make_piece();
    int penup_to_pendown(int only_selected_pieces);
    // Cuts into the segment from vertex a-1 to a of the polyline (types 0, 1, -1, 2, 3).
    int gap_in_segment(int piece, int pline, int a, int type, int new_piece, double gap);
    // ---- end gap linking, merging and making pieces ----
    // ---- board identity ----
    // (bodies: machine/board_identity.cpp, machine/status_poll.cpp)
    // The controller's board date code (register 121) and board number (register 134), read
    // from head 1 the first time the program reaches it (the first poll or send) and again once
    // head 1's address has changed (board_identity.cpp). quiet: no box, for the poll. 0 known.
    int learn_board(int quiet);
    bool board_known() const;
    // get_register with the boxes left out when quiet is set.
    int read_register(int reg, int* value, int local_port, int head, int quiet);
    std::atomic<int> m_board_id{0};
    std::atomic<uint32_t> m_board_ip{0};  // head 1's address the two were read from; 0 not yet
    // ---- end board identity ----
    // ---- Drawing tools ----
    // (bodies: engine/draw_tools.cpp)
    // The hover pick: the first vertex (kind 0) or segment end (kind 1) within 7.8 pixels of
    // the screen point, pieces and polylines in list order; 1 on a hit. An empty drawing
    // leaves the pick as it was.
    int hit_test(int sx, int sy, int kind);
    // 1 when the pick names an existing vertex of the drawing.
    int has_picked_vertex() const;
    // One click of the current drawing tool; 1 when it finished an action.
    int on_draw_click(int sx, int sy);
    // Screen point to model point by the stored view transform.
    void screen_to_model(int sx, int sy, double& x, double& y) const;

    static constexpr int kMaxClicks = 4;
    double m_click_points[kMaxClicks][2] = {};
    int m_click_picks[kMaxClicks][3] = {};  // piece, polyline, vertex; for the line tools the pen
    // Parameters of the view's click tools, kept while the program runs (not in the settings).
    int m_extend_no_shorten = 0;
    int m_extend_no_extend = 0;
    int m_round_concave = 0;
    double m_circle_diameter = 6.0;  // the circles of mode 18
    // Bumped whenever the drawing may change; the hover pick's box index is rebuilt after it.
    uint64_t m_edit_serial = 0;
    uint64_t m_measured_close = ~uint64_t{0};  // m_edit_serial when end_edit last measured and closed
    std::shared_ptr<struct Chit_index> m_hit_index;
    // ---- end drawing tools ----
    // ---- Array copy mode ----
    // (the mode's steps and searches: shapes/array_mode.h)
    // The cell, its pitch, gaps, turns and staggers, and the copies' counts.
    double m_array_cell[4] = {};  // min x, min y, max x, max y
    double m_array_pitch_x = 0, m_array_pitch_y = 0;
    int m_array_cols = 1, m_array_rows = 1;
    double m_array_gap_col_even = 0, m_array_gap_row_even = 0;
    double m_array_gap_col_odd = 0, m_array_gap_row_odd = 0;
    double m_array_shift_x = 0, m_array_shift_y = 0;
    int m_array_mirror_rows = 0, m_array_mirror_cols = 0;
    std::vector<std::unique_ptr<Cpiece>> m_array_source;
    double m_array_fill_x = 0, m_array_fill_y = 0;
    int m_array_clear_cols_first = 0, m_array_clear_rows_first = 1;
    int m_array_remirror = 1;
    int m_array_separate_col_gaps = 0, m_array_separate_row_gaps = 0;
    double m_array_min_gap = 0;
    double m_array_gap_weight = 20;
    // The Edit menu's copies of the selection in columns and rows.
    int m_arrcopy_mode = 0;  // 0 by gap, 1 by step
    int m_arrcopy_count_x = 10, m_arrcopy_count_y = 8;
    double m_arrcopy_gap_x = 0, m_arrcopy_gap_y = 0;
    double m_arrcopy_step_x = 200, m_arrcopy_step_y = 200;
    int m_arrcopy_direction = 0;  // 0 up right, 1 down right, 2 up right without shared edges
    // ---- end array copy mode ----
    // ---- Industry templates ----
    // (the templates: shapes/industry_templates.h) The concave template's middle slot.
    double m_concave_mid_r = 0, m_concave_mid_w = 0, m_concave_mid_d = 0;
    int m_concave_horizontal = 1;
    // ---- end industry templates ----
    // ---- Milling commands ----
    // (used in: commands/milling_commands.cpp, commands/industry_offset_commands.cpp)
    int m_clip_pen_a = 6, m_clip_pen_b = 7;
    int m_clip_separate = 1;
    int m_offset_merge = 0;
    int m_cross_insert_only = 0;
    // ---- end milling commands ----
    // ---- Edit commands ----
    // (used in: commands/edit_commands.cpp, commands/industry_offset_commands.cpp)
    int m_offset_only_outer = 0;  // the offset copy keeps only the outermost outline
    // ---- end edit commands ----
    // ---- Offset operations and booleans ----
    // (bodies: operations/offset_ops.cpp, operations/booleans.cpp)
    // The selected polylines moved sideways by d, each leaving a pen-0 copy of itself in a new
    // piece just before its own; 1 when one was offset. d below 3e-4 does nothing.
    int offset_left(double d);
    int offset_right(double d);
    // Offset by pen: the three pen/distance pairs of the settings, once per drawing; 0.
    int offset_eccentric(int type);
    // The treated polylines (pen above 1, selected when only_selected) offset as polygons per
    // piece (as_one 0) or all as one input (as_one 1), `copies` concentric results; keep 0
    // leaves the sources, 1 turns them to pen 0, 2 deletes them. 1 when anything was made.
    int offset_pieces(double d, int end_type, int join_type, int keep, int only_selected, int result_mode, int pen,
                      int as_one, int copies);
    // A copy of the piece inserted at index, the piece emptied; 1 (nothing) for a piece without points.
    int insert_piece(int index, Cpiece& piece);
    // Booleans through the clipping library: the number of result paths appended to out (pen
    // 6, resp. pen), or -1 when a piece is missing, a side gives no path, a coordinate is no
    // number or the library fails. operation 0 intersection, 1 union, 2 difference.
    int clip_pieces(Cpiece* subject, Cpiece* clip, Cpiece* out, int closed_only, int operation);
    int clip_difference(Cpiece* subject, Cpiece* clip, Cpiece* out, int closed_only);
    int clip_intersection(Cpiece* subject, Cpiece* clip, Cpiece* out, int closed_only, int pen);
    // How far b can move along (dx, dy) before it overlaps a: 0 with *free_distance, 1 when
    // it never meets a that way, a side gives no path or the direction is no direction.
    int slide_until_touch(Cpiece& a, Cpiece& b, double dx, double dy, double* free_distance);
    // Pieces whose first polylines are within the near distance of the same length merged; 0.
    int union_same_length();
    // ---- end offset operations and booleans ----
    // ---- Selection commands ----
    // (bodies: engine/selection.cpp, operations/notch_recognition.cpp, ...)
    // Each returns 0 done, 1 refused (after a message); the caller closes the edit with tag
    // 310. A polyline holding a coordinate that is no number is never selected.
    int invert_selection();
    int select_by_pen(int a, int b, int c);
    int select_long(int mode, double x);   // mode 0 length, 2 span: above x
    int select_short(int mode, double x);  // mode 0 length, 1 two vertices, 2 span: at most x
    int select_mid(int mode, double a, double b);
    int select_closed(int open);
    int select_closed_long();
    int select_closed_short();
    int select_outer_frames(int make);
    int select_closed_outlines(int make);
    int select_inner_lines(int filter, double a, double b, int p, int q, int make);
    int select_anticlockwise(int closed_only);
    int select_clockwise(int closed_only);
    int select_i_notches();
    int select_t_notches();
    int select_v_notches();
    int select_horizontal(double ratio);
    int select_vertical(double ratio);
    int select_isolated(int check_length, double a, double b);
    int select_x_start_small();
    int select_x_end_small();
    int select_y_start_small();
    int select_y_end_small();
    int select_circle_marks();
    int select_same_length();
    int select_identical();
    int select_nearby(int same_pen);
    // Pieces by position and order.
    int select_in_rect(double x1, double y1, double x2, double y2);
    int select_by_sequence(int from, int to);
    int select_next_piece(int mode);
    int select_prev_piece(int mode);
    // A dragged rectangle in client pixels; shift is the Shift key's state at the release.
    // 1 when anything was hit.
    int window_select(int x1, int y1, int x2, int y2, int shift);
    int window_select_plines(int x1, int y1, int x2, int y2, int shift);
    // A click in client pixels: 1 hit, 0 none; each out pointer may be null.
    int select_piece_at(int sx, int sy, int* piece);
    int select_pline_at(int sx, int sy, int* piece, int* pline, int* end);

    // Separate notches on outlines. Out pointers may be null unless said otherwise; a
    // polyline holding a coordinate that is no number is never a notch nor an outline.
    int find_outline_at(double ax, double ay, double bx, double by, double tol, int type, int skip_piece,
                        int skip_pline, int* piece, int* pline, int* vertex, double* along);
    int find_closed_at(double x, double y, double tol, int type, int skip_piece, int skip_pline, int* piece,
                       int* pline, int* vertex, double* along);
    int is_i_notch(int piece, int pline, int* end, int* outline_piece, int* outline_pline, int* vertex,
                   double* along);
    // inner_is_p0, bar_piece and bar_pline are required.
    int is_t_notch(int piece, int pline, int* inner_is_p0, int* bar_piece, int* bar_pline, int* outline_piece,
                   int* outline_pline, int* vertex, double* along);
    int is_v_notch(int piece, int pline, int* outline_piece, int* outline_pline, int* vertex, double* along);

    // Unions: the polylines of piece j move into piece i and j goes; all selected pieces
    // become the one with the highest index. Both return 0.
    int union_pieces(int i, int j);
    int union_selected();

    int m_step_piece = 0;  // the piece the next / previous piece commands stepped to last
    // ---- end selection commands ----
    // ---- Overcut removal, compensation and corner operations ----
    // (bodies: operations/overcut_ops.cpp, operations/compensation_ops.cpp)
    // Drawing-wide loops over the per-piece steps, from the last piece to the first; the caller
    // opens and ends the edit. A polyline holding a coordinate that is no number is passed over.
    // type 0 pen-up, 1 also pen-down; plus 10 to treat only corners whose overshoot reaches
    // another line. -1 (after a message) when the overcut distance is not below -0.1, else 0.
    int overcut(int type, int only_selected, int uncut);
    int straighten(double x);  // nothing below 0.03
    // Runs between corners shorter than length become polylines of pen m_i_notch_sp.
    int find_overcut_lines(double length);
    // Vertices a..b of a polyline split out (pen set unless 0) in the piece or as new pieces.
    int split_out_part(int piece, int pline, int a, int b, int pen, int as_pieces);  // 1 refused
    int cut_toward_sharp(double limit_deg);
    int cut_mark_points(int pen, double size, int same_size);  // 1 for pen 7
    int only_closed();
    // Blade lag and lead and corner overcut: -1 distance or angle out of range, -2 the whole
    // drawing was compensated already (m_compensated), else 0.
    int backward_cut(int only_selected);
    int forward_cut(int only_selected);
    int corner_overcut(int only_selected);
    int round_corners_all(double size, double max_deg, double min_deg, int only_selected, int kind);
    int cut_outward(double limit_deg);
    int sharpen_grooves(double width);
    // The catalogue operations of this family by code (1014 to 1016, 1049, 3015 to 3017, 3023 to
    // 3026) with their settings; the operation's own result, 1 for another code.
    int run_overcut_code(int code);
    // ---- end overcut removal, compensation and corner operations ----
    // ---- Mouse edits ----
    // (bodies: operations/mouse_edits.cpp)
    // Edits at a click (client pixels) or at the hover pick; 1 done, 0 nothing hit. A pick
    // counts only while it names an existing vertex; indices that name nothing change nothing.
    int segment_edit_at(int sx, int sy, int type, double gap);
    int change_start_at(int sx, int sy);
    int pen_up_segment_at(int sx, int sy);
    int reshape_picked_vertex(int sx, int sy, int type);
    int delete_picked_vertex();
    int erase_in_rect(int x1, int y1, int x2, int y2);
    int delete_vertex(int i, int j, int k);  // 0 done, 1 nothing there
    // options: no-extend + 10 x no-shorten; 1 when the end changed.
    int extend_end_to(int i, int j, int end, int i2, int j2, int end2, int options);
    int extend_both_ends_to(int i, int j, int i2, int j2);
    int extend_selected_to(int i, int j);
    int order_selected_by_line(int i, int j, int reverse);
    // 0 done; non-zero when the path is too short ("dist is not enough"), -1 nothing there.
    int add_size_marks(int i, int j, int k, double along);
    int push_piece_to_side(double gap, int direction);  // 0 done or nothing to do, 1 refused
    // ---- end mouse edits ----
    // ---- text as cutting paths ----
    // (bodies: shapes/text_layout.cpp)
    // m_text (UTF-8) as stroke polylines from (x, y) at m_text_height and m_text_angle: merged
    // into target, or each character a new piece without one. 1 laid out; 0 for an empty
    // text or a font that failed (reported, and its choice set back to 0).
    int make_text(double x, double y, Cpiece* target);
    // Writes each piece's size ("%.0f-%.0f") into the piece; placement 1/3 centres in X, 2/3 in Y.
    int add_size_text(double h, double dx, double dy, double placement);
    // Removes the font, height and other formatting codes of a multi-line DXF text from m_text.
    int strip_mtext_codes();
    int m_text_pen = 1;  // pen of every text stroke
    // ---- end text as cutting paths ----
    // ---- Copy here and text placement ----
    // (bodies: operations/copy_texts.cpp)
    // All return 0. The text operations pass over pieces without polylines.
    int copy_here(double dx, double dy, int keep_source);
    int place_texts(double a, double b, int centre);
    int text_add_piece_size(int newline_first);
    // The catalogue's "copy here" (3020) by code: 0 run, 1 the code is not it.
    int copy_operation(int code);
    // ---- end copy here and text placement ----
    // ---- Pens, holes and text marks ----
    // (bodies: operations/pen_rules.cpp)
    // Pen changes in bulk; all go through Cpline::set_sp and leave the edit open for the
    // caller. A polyline holding a coordinate that is no number is never a hole nor a mark.
    int set_pen_selected(int pen, int keep_selection);
    int assign_pens_by_size();
    int select_holes(int pen, double size, int skip);  // the number of holes found
    int find_cross_mark(int piece, int pline, double size, int* piece_out, int* pline_out);
    int find_hole_near(double x, double y, double size, double dist, int* piece_out, int* pline_out);
    int select_text_marks(int pen, double size, int skip);
    // The catalogue's "change to SP0" to "change to SP19" (3031 to 3050) by code: 0 run, 1 the
    // code is none of them.
    int pen_operation(int code);
    // ---- end pens, holes and text marks ----
    // ---- Smoothing, dash and circle operations ----
    // (bodies: operations/smoothing_ops.cpp)
    // All return 0 unless said otherwise and leave the edit open for the caller.
    int smooth(int mode, int only_selected);
    int form_arc(int only_selected, double tol);
    int form_long_line(int only_selected, double tol);
    int insert_mid_points(double x, int type);
    int insert_curve_points(int mode, double step, double total);
    // 1 and nothing changed when the dash or gap length would make no progress.
    int make_dash(int order);
    int cross_to_circle(int keep_size, int pen);  // the number of circles made
    int circles_to_sp7(int use_setting);          // 1 when the reference is too large
    // 1 and nothing changed for a step of 0 or less or a grid beyond the hole bound.
    int fill_holes(double step_x, double step_y, double radius, double interlace, double margin, int sides);
    int similar_to_circle(int only_selected);
    int short_lines_to_circles(double radius, double max_len);
    int shrink_short_closed(double limit, double len);
    int zoom_short_lines(double limit, double rate, double shift);
    // The catalogue's operations 1019, 1020, 1044, 1045, 1048, 1053, 1054, 1095 and 1096 by
    // code: 0 run, 1 the code is none of them.
    int smoothing_operation(int code);
    // ---- end smoothing, dash and circle operations ----
    // ---- Notch conversions ----
    // (bodies: operations/notch_conversion.cpp)
    // Drawing-wide notch conversions; each returns 0 and leaves the edit open for the caller.
    // Polylines holding a coordinate that is no number are never converted nor joined into.
    int part_t_notch(int type);
    int part_u_notch(int type);
    int part_v_notch(int type);
    int notch_u_to_i();
    int notch_u_to_v();
    int move_i_notch(double d, int selected_only);
    int notch_t_to_i(int no_outer);
    int v_notch_to_i(int no_outer);
    int notch_i_to_v();
    int notch_t_to_v();
    int notch_v_to_v();
    int break_i_notch(int head);
    // The catalogue's notch operations 1025 to 1036 and 1091 to 1093 by code: 0 run, 1 the
    // code is none of them.
    int notch_operation(int code);
    // ---- end notch conversions ----
    // ---- Operation catalogue ----
    // (bodies: flows/op_catalogue.cpp)
    // Display name of an operation code (hint 0) or, in Chinese, the value hint of a 4xxx code
    // (hint non-zero); English for a language setting above 1. Sub flows show their names.
    std::string op_name(int code, int hint) const;
    // ---- end operation catalogue ----
    // ---- Flow executor ----
    // (bodies: flows/op_executor.cpp, flows/flow_runner.cpp, operations/return_lines.cpp)
    // Runs one catalogue code silently against the engine; always 0.
    int run_op(int row, int code, int table);
    // mode 0: every checked row of the table in order; mode 1: row `index` alone; always 0.
    int run_flow(int index, int mode, int table);
    // A reversed copy of the first polyline of every piece whose first polyline is selected,
    // right after it (the catalogue's "add reverse line"); 0.
    int add_reverse_lines();
    double m_shrink_len = 0.0;    // length "shrink to center" leaves; below 6e-4 the box's span
    int m_sub_flow_running = 0;   // a sub flow is being run: its 5xxx rows are skipped
    // ---- end flow executor ----
    // ---- After-open processing ----
    // (bodies: flows/after_open.cpp)
    // The configured chain of optimisations run on a freshly opened drawing; always 0.
    int after_open(int ignored);
    // Keep the drawing as opened, and put it back ("reopen graph"); both always 0.
    int save_original_pieces();
    int restore_original_pieces();
    std::vector<std::unique_ptr<Cpiece>> m_opened_pieces;
    std::vector<Cremark> m_opened_remarks;
    // Values the remembered steps repeat: what their commands last stored; memory only.
    double m_groove_width = 3.0;     // sharp groove: widest square groove made sharp
    // Choices the Optimize prompts open with next time; memory only.
    int m_break_separate = 1;        // break at up: "separate all"
    double m_sharp_angle = 60.0;     // toward sharp: corner angle, whole degrees
    int m_smooth_only_selected = 0;  // the smoothing prompts' "only sel"
    int m_smooth_pre_mean = 0;       // the smoothing prompts' "pre mean smooth"
    int m_reduce_marks_with_y = 0;   // reduce SP7 mark: "do with y"
    double m_text_gap = 5.0;         // text behind: gap between a text and the piece's edge
    int m_after_open_curve_points = 0;  // the side panel's insert curve points asked for it
    // When set, the chain appends each call it makes (name and arguments) here; for tests.
    std::vector<std::string>* m_after_open_trace = nullptr;
    // ---- end after-open processing ----
    // ---- Page and view commands ----
    // (used in: commands/page_commands.cpp, commands/small_dialogs.cpp, ...)
    // The file-name string sent to head 1 ("send file name string"): 0 none with a job, 1 the
    // name set last (m_send_name, UTF-8), 2 the drawing's own title. Memory only.
    int m_send_name_mode = 0;
    std::string m_send_name;
    // ---- end page and view commands ----
    // ---- saving ----
    // (bodies: machine/dxf_out.cpp)
    // The drawing as DXF polylines, one layer per pen, arcs as chord points: 0 written, -1 no
    // pieces, 1 a coordinate is no number (nothing written), 2 the file cannot be created.
    int write_dxf(const std::string& path);
    // ---- end saving ----
    // ---- Readers of cutter files and the older HPGL and DXF methods ----
    // (bodies: import/nc.cpp, import/json.cpp, import/cutter_label.cpp)
    // NC, Gerber and CUT files: dialect 0 (.nc), 1 (.gbr), 2 (.ger, .cut); scale applies to
    // the new pieces. -2 when G-code follows cutter statements (the drawing stays as it was).
    int read_nc_gerber_cut(const std::string& path, int dialect, double scale);
    // The tag of a letter garment size (5XS 0x40000000 up to 9XL 0x80000000), 0 for none.
    static uint32_t garment_size_code(const std::string& text);
    // The older HPGL method: statements cut at ';', arcs in one-degree steps.
    int read_hpgl_old(const std::string& path);
    // The older DXF method: entities cut into segments, chained into pieces after reading.
    int read_dxf_old(const std::string& path);
    // ---- end readers of cutter files and the older HPGL and DXF methods ----
    // ---- file open ----
    // (used in: commands/open_commands.cpp)
    int m_copy_count = 1;  // copies the copy-add open places side by side (1 to 100); not stored
    // ---- end file open ----
    // ---- Document executor ----
    // (used in: commands/doc_executor.cpp, commands/sort_commands.cpp)
    // The sorting-tools command's piece order when no zones are chosen (0 near, 1 left,
    // 2 right, 3 down, 4 lower-left corner, 5 up) and the point that judges a piece (0 centre,
    // 1 right or upper, 2 left or lower); memory only.
    int m_sort_priority = 0;
    int m_sort_dir_point = 0;
    // ---- end document executor ----
    // ---- cutting order ----
    // (used in: commands/sort_commands.cpp)
    // The sort dialog's other choices, memory only: the point "near" measures a piece by
    // (start, centre, right, left), the secondary criterion of a directional priority (near,
    // smaller Y, smaller X), the inner sort after the outer one and its list index, and the
    // weight of the last outer sort run from the dialog.
    int m_sort_near_point = 0;
    int m_sort_consider = 0;
    int m_sort_inner_on = 0;
    int m_sort_inner_kind = 0;
    double m_sort_outer_weight = 6.0;
    // ---- end cutting order ----
    // ---- batch ----
    // (bodies: import/txt_batch.cpp)
    // Loads the drawings a text batch file lists side by side, each repeated up to its count:
    // 0 read; 1 the file cannot be opened; -1 it cannot be read as a stream.
    int run_txt_batch(const std::string& path);
    // A record asking for more pieces than this is skipped: a typo must not fill the memory.
    static constexpr int kMaxBatchPieces = 10000;
    int m_one_page_mode = 0;  // the single-page continuous run; set by the machine window's commands
    // ---- end batch ----
    // ---- send commands ----
    // (used in: commands/send_commands.cpp)
    // The machine picked last from the list when sending to several machines (0-based);
    // memory only.
    int m_several_choice = 0;
    // ---- end send commands ----
    // ---- label printer output ----
    // (the device's frames and calls: machine/label_out.h)
    int m_sockaccept = 0;    // the label head's socket accepted by the label-head server (0 none)
    int m_sockcount = 0;     // connections that server has accepted
    int m_label_busy = 0;    // a label step is under way
    int m_label_index = 0;   // the next item to label
    int m_label_count = 0;
    int m_label_mode = 0;    // 0 ask, 1 go on, 2 go on to the next page when a page holds no label
    // ---- end label printer output ----
    // ---- label head steps ----
    // (used in: machine/label_steps.cpp, commands/label_commands.cpp, commands/job_starts.cpp)
    // The running label job: its source (m_label_type when the job started: 1..99 pieces,
    // 100..199 remarks) and the step of the label head's state machine, 0..5.
    int m_label_run_type = 0;
    int mfunc_step = 0;
    // Put before and after a generated size on a label; memory only.
    std::string m_label_prefix;
    std::string m_label_suffix;
    double m_label_test_type = 0;  // the last label test kind; memory only
    // ---- end label head steps ----
    // ---- JSON, XML and text-table readers ----
    // (bodies: import/xml.cpp, import/json.cpp, import/text_table.cpp)
    // XML cut lists: 0 read; 1 refused after its message (drawing kept); -1 cannot be opened.
    int read_xml(const std::string& path);
    // JSON garment patterns; mode 1 takes labels and size codes from the block names (special
    // mode 10 forces it). Results as read_xml.
    int read_json(const std::string& path, int mode);
    // A typed table of sheet sizes (UTF-8 rows: X size, X add, Y size, Y add in metres, count,
    // note) as rectangles with their notes right of the drawing; layout is not read. 0 made,
    // -1 refused after its message (nothing made).
    int import_text_table(const std::string& text, int layout);
    // ---- end JSON, XML and text-table readers ----
    // ---- readers III ----
    // (bodies: import/picture.cpp, import/ai_pdf.cpp, import/svg.cpp)
    // Makes a picture file (jpg, bmp, png) the background picture: decoded, turned or mirrored
    // by the rotate-flip type (0..7: none, 90, 180, 270 clockwise, then the same with a
    // horizontal mirror), written as the BMP m_log_picture. 0 done; 1 the picture cannot be
    // decoded or saved (after a message), the old picture kept.
    int load_bitmap(const std::string& path, int rotate_type);
    // Stores the selected outline as the picture's work rectangle (one 4- or 5-point line) or
    // two linked two-point lines as its origin and axes, and saves the settings. 0 stored; 1
    // refused after a message.
    int set_bitmap_work_rect();
    // SVG drawings and the converter's page file; AI files in PostScript; PDF through the
    // converter in m_pdf_dir. Results as each reader's comment in src/import says.
    int read_svg(const std::string& path);
    int read_ai(const std::string& path);
    int import_pdf(const std::string& path);
    // Polls of 50 ms the PDF import waits for its converter before killing it.
    int m_convert_polls = 6000;
    // ---- end readers III ----
    // ---- PCE and ZZF readers ----
    // (bodies: import/pce.cpp, import/zzf.cpp)
    // The system's own drawing file: 0 read; 1 refused after its message (drawing kept); -1 the
    // file cannot be opened. keep_edit is passed on to new_document; a password other than 0
    // must match the file's.
    int read_pce(const std::string& path, int keep_edit, int password);
    // A ZZF path list: 0 read; 1 refused after its message (drawing kept); -1 cannot open.
    int read_zzf(const std::string& path);
    // ---- end PCE and ZZF readers ----
    // ---- Draw menu ----
    // (the generators: shapes/draw_shapes.h; used in: commands/draw_commands.cpp, commands/transform_commands.cpp)
    // The draw memory: what the Draw commands typed last; memory only.
    double m_draw_x1 = 0, m_draw_y1 = 0, m_draw_x2 = 500, m_draw_y2 = 500;
    double m_draw_size_x = 500, m_draw_size_y = 500;
    double m_resize_add_x = 0, m_resize_add_y = 0;
    // The resize dialog's memory: lock X:Y, scale by percent, the percentages, reference point.
    int m_resize_lock = 0, m_resize_by_rate = 0;
    double m_resize_rate_x = 100, m_resize_rate_y = 100;
    int m_resize_ref = 0;
    int m_draw_count_x = 1, m_draw_count_y = 1;
    int m_draw_from_selection = 0;
    double m_rrect_x1 = 0, m_rrect_y1 = 0, m_rrect_x2 = 500, m_rrect_y2 = 500;
    double m_rrect_size_x = 500, m_rrect_size_y = 500;
    double m_rrect_radius = 10;
    int m_rrect_square = 0, m_rrect_four_radii = 0, m_rrect_mid_start = 0;
    double m_rrect_radius2 = 0, m_rrect_radius3 = 0, m_rrect_radius4 = 0;
    double m_grid3_cell_x = 200, m_grid3_cell_y = 100;
    int m_grid3_count_x = 10, m_grid3_count_y = 12;
    // ---- end Draw menu ----
};

extern Cengine theEngine;
