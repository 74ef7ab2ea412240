// The operator as the headless core sees it: one narrow interface that the windows implement
// and the tests answer from a script. Message boxes and yes/no questions go through
// message_box() (message.h) and status lines through status.h; everything else a command
// needs of a person or a window is here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CframeDlg;
class CconcaveDlg;
class CresizeDlg;
class CselectDlg;
struct Cindustrysel;
struct CconfigDlg;
struct Cconfig1Dlg;
struct CpartspDlg;
struct CoffsetspDlg;

namespace vorn {

// A parameter prompt as plain data: numbers, texts, check boxes and a list, each with its
// caption. A form shows what the struct holds and writes the edited values back on OK.
struct ParamDialog {
    std::string title;  // empty: the form keeps its default title
    std::string default_title = "Dialog";
    std::string note;   // a read-only line under the numbers
    std::vector<std::string> value_captions;
    std::vector<double> values;
    bool hide_uncaptioned_value = false;  // the value edit disappears when its caption is empty
    std::vector<std::string> text_captions;
    std::vector<std::string> texts;
    std::vector<std::string> check_captions;  // an empty caption hides its box
    std::vector<int> checks;
    std::vector<std::string> choices;  // a drop-down list when not empty
    int choice = 0;

    // "" when the values may be accepted, else the reason shown and the form stays open.
    std::string check() const;
};

struct FileDialog {
    bool open = true;  // false: a save dialog
    std::string title;
    std::string filter;  // "label (*.a *.b);;label (*.c)"
    std::string folder;
    bool multiple = false;
    std::vector<std::string> chosen;  // full paths on OK
    // ---- saving ----
    std::string default_name;    // the name the save dialog offers
    std::string default_suffix;  // added to a name typed without one ("pce", no dot)
    bool confirm_overwrite = true;  // a save asks before replacing an existing file
    // ---- end saving ----
    // Open dialogs: called with each path the operator newly selects while browsing.
    std::function<void(const std::string&)> preview;
};

// ---- page and view dialogs ----
// The file-name string sent to the machine: a text and the zero-based choice of three modes.
// A change of the choice calls mode_changed at once, which may rewrite the text.
struct SendNameDialog {
    std::vector<std::string> choices;
    std::string text;
    int mode = 0;
    std::function<void(SendNameDialog&)> mode_changed;
};

// The projector zones: a count and, for projectors 1 to 9, the rectangle each one shows (mm).
struct ProjectorDialog {
    struct Zone {
        int start_x = 0, end_x = 0, start_y = 0, end_y = 0;
    };
    static constexpr int kMaxCount = 9;
    int count = 0;
    Zone zones[kMaxCount];
    std::string count_caption, hint;
    std::string column_captions[4];  // start x, end x, start y, end y
    // "" when the values may be accepted, else the reason shown and the dialog stays open.
    std::string check() const;
};
// ---- end page and view dialogs ----
// ---- import text dialog ----
// The text-table dialog: the rows typed (UTF-8), the one column-layout entry and the chosen
// index, the text height. add makes the table's rectangles now; the dialog stays open.
struct TextTableDialog {
    std::string text;
    std::vector<std::string> layouts;
    int layout = 0;
    double height = 0;
    std::function<void(TextTableDialog&)> add;
    bool english = false;  // the buttons' captions; set from the language by DoModal
};
// ---- end import text dialog ----

// ---- shape dialogs ----
// The shape and placement dialogs of the Draw, Edit and Status commands: plain members the
// caller presets and reads back after OK, their captions, and the ranges checked on OK.
struct ShapeDialog {
    virtual ~ShapeDialog() = default;
    // "" when the values may be accepted, else the reason shown (naming the range) and the
    // dialog stays open with *field (the value's position in the dialog's order) focused.
    virtual std::string check(int* field = nullptr) const = 0;
};

// An arc by three numbers and a centre; the callers caption the three rows.
struct ArcDialog : ShapeDialog {
    double third = -180.0, centre_x = 100.0, centre_y = 0.0, first = 0.0, second = 0.0;
    std::string first_caption, second_caption, third_caption, centre_caption;
    std::string check(int* = nullptr) const override { return ""; }
};

// Two points: start and end, or any pair of number pairs the caller captions.
struct LineDialog : ShapeDialog {
    double start_x = 0.0, start_y = 0.0, end_x = 500.0, end_y = 500.0;
    std::string start_caption, end_caption;
    std::string check(int* = nullptr) const override { return ""; }
};

// A rectangle with round or square corners, and a row of copies.
struct RectDialog : ShapeDialog {
    double x1 = 0.0, y1 = 0.0, x2 = 500.0, y2 = 500.0;
    double radius = 10.0;
    int square = 0;
    double radius2 = 10.0, radius3 = 10.0, radius4 = 10.0;
    int four_radii = 0, mid_start = 0, copy_count = 0, half = 0;
    std::string start_caption, end_caption, radius_caption, square_caption, four_radii_caption, mid_start_caption,
        copy_count_caption, half_caption;
    // Fields: radius, radius 2 to 4.
    std::string check(int* field = nullptr) const override;
};

// An L-shaped table top.
struct Table2Dialog : ShapeDialog {
    double x = 0.0, y = 0.0;
    int mirror = 0;
    double dx = 0.0, dy = 0.0, radius = 0.0;
    std::string x_caption, y_caption, mirror_caption, dx_caption, dy_caption, radius_caption;
    // Fields: X, Y, DX, DY, radius.
    std::string check(int* field = nullptr) const override;
};

// A table top with two notched corners.
struct Table3Dialog : ShapeDialog {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0, x = 0.0, y = 0.0;
    std::string x1_caption, x2_caption, y1_caption, y2_caption, x_caption, y_caption;
    // Fields as laid out: X, Y, X1, Y1, X2, Y2.
    std::string check(int* field = nullptr) const override;
};

// An array copy: by gap or by step, counts along X and Y, and the direction of the rows.
struct ArrcopyDialog : ShapeDialog {
    int mode = 0, count_x = 0, count_y = 0;
    double gap_x = 0.0, gap_y = 0.0, step_x = 0.0, step_y = 0.0;
    int direction = 0;
    std::string gap_caption, step_caption, count_x_caption, count_y_caption;
    std::vector<std::string> directions;
    // Fields: count X, count Y, gap X, gap Y, step X, step Y.
    std::string check(int* field = nullptr) const override;
};

// A text to be cut: height, the text, angle, the two fonts and their vertical offsets.
struct TextDialog : ShapeDialog {
    double height = 0.0;
    std::string text;
    double angle = 0.0;
    int ascii_font = 0, big_font = 0;
    double ascii_yoffset = 0.0, big_yoffset = 0.0;
    std::string height_caption, angle_caption, ascii_font_caption, big_font_caption;
    std::string yoffset_caption = "Yadd";  // beside each font's offset
    std::vector<std::string> ascii_fonts, big_fonts;
    // Fields: height, angle, ASCII offset, big-font offset.
    std::string check(int* field = nullptr) const override;
};
// ---- end shape dialogs ----
// ---- cutting order dialogs ----
// The sort dialog: every field as a list index, a check state or a number, the lists and
// captions in the current language. A stored index with no item shows no choice and is kept.
struct SortDialog {
    int near_point = 0, priority = 0, dir_point = 0, inner_on = 0, inner_kind = 0, send_order = 0;
    int make_piece = 0, consider = 0, find_first = 0, zones = 0;
    double weight = 0, zone_gap = 0;
    std::vector<std::string> near_points, priorities, dir_points, inner_kinds, send_orders, considers,
        zone_kinds;
    std::string inner_caption, make_piece_caption, weight_caption, find_first_caption, zone_gap_caption;
    std::string title = "sort";
    // Which controls take input for the zone and priority chosen and the inner box.
    struct Enabled {
        bool priority, near_point, find_first, dir_point, consider, inner_kind;
    };
    Enabled enabled() const;
    std::string check() const;  // "" or the reason the form stays open
    // The ">>" button: the SP order dialog, opened over this one.
    std::function<void()> open_sp_order;
};

// The SP order dialog's table: the pens in cutting order and the selected line (-1 none).
// Each move acts on the selected line and selects the moved entry; outside its range it does
// nothing.
struct SpOrderDialog {
    std::vector<int> order;
    int selected = -1;
    void up();      // "<<"
    void down();    // ">>"
    void top();     // "|<<"
    void bottom();  // ">>|"
    void reset();   // "123456789": 1, 2, ... again
    std::vector<std::string> lines() const;  // "SP %d" per entry
};

// The offset dialog: the caller presets every field, captions and title included; the lists
// and fixed captions are in the current language.
struct OffsetDialog {
    double radius = 0.0;
    int keep_outer = 0;
    std::string radius_caption = "par";
    std::string keep_outer_caption;
    int corner = 0, original = 0, result_pen = 0, direction = 0;
    double near_dist = 0.0, del_error = 0.0;
    int times = 0;
    int auto_link = 0;
    double link_dist = 0.0;
    int del_near = 0;
    std::string title = "offset";
    std::string near_caption, del_error_caption, times_caption, auto_link_caption, del_near_caption,
        link_caption;
    std::vector<std::string> directions, corners, originals, result_pens;
    // The offset count is edited only while the source is kept or linking is automatic.
    bool times_enabled() const { return original == 0 || auto_link != 0; }
    std::string check() const;
};
// ---- end cutting order dialogs ----
// How a scripted operator answers a dialog of plain data: the next entry of its script edits a
// copy (Cancel when none is left); values the dialog's check() refuses count as Cancel too. The
// script may take the dialog's base (one script for a family of dialogs).
template <class S, class D>
int answer_from_script(std::vector<std::function<int(S&)>>& script, D& d) {
    if (script.empty()) return 0;
    auto answer = script.front();
    script.erase(script.begin());
    D edited = d;
    if (!answer(edited) || !edited.check().empty()) return 0;
    d = edited;
    return 1;
}

class Operator {
public:
    virtual ~Operator() = default;
    // 1 when the operator confirmed (values written back), 0 when cancelled.
    virtual int ask_params(ParamDialog& d) = 0;
    virtual int choose_file(FileDialog& d) = 0;
    virtual void redraw() = 0;                                     // the view repaints
    virtual void focus_view() = 0;                                 // keys go to the view again
    virtual void reset_run_index() = 0;  // the view drops its run-index display before a dialog
    virtual void flow_recording_stopped() = 0;  // the flow page unticks and refills its list
    virtual void quit(int code) = 0;            // leave the event loop
    virtual bool shift_held() = 0;              // some commands change with Shift held down
    virtual void start_simulation() {}          // the view plays the cut order (View > simulate)
    // ---- machine commands ----
    // The machine's parameter block (showing the board number and date code) and its register
    // editor; 1 when the operator pressed OK.
    virtual int run_machine_params(int board_id, int board_date) {
        (void)board_id;
        (void)board_date;
        return 0;
    }
    virtual int run_register_editor() { return 0; }
    // ---- end machine commands ----
    // ---- page and view commands ----
    // 1 when confirmed (members hold the edited values), 0 when cancelled.
    virtual int ask_send_name(SendNameDialog&) { return 0; }
    virtual int ask_projectors(ProjectorDialog&) { return 0; }
    // ---- end page and view commands ----
    // ---- file open ----
    // The desktop shows a folder in its file manager.
    virtual void open_folder(const std::string& /*path*/) {}
    // ---- end file open ----
    // ---- file history ----
    // A file the open commands or a drop have read goes into the side panel's history and is
    // selected there; without the panel (or a window) nothing happens.
    virtual void add_to_history(const std::string& /*path*/) {}
    // ---- end file history ----
    // ---- import text dialog ----
    // Runs the dialog until it is closed (its add calls d.add); 1 for OK, 0 for close.
    virtual int ask_text_table(TextTableDialog&) { return 0; }
    // ---- end import text dialog ----
    // ---- shape dialogs ----
    // 1 when confirmed (members hold the edited values), 0 when cancelled.
    virtual int ask_arc(ArcDialog&) { return 0; }
    virtual int ask_line(LineDialog&) { return 0; }
    virtual int ask_rect(RectDialog&) { return 0; }
    virtual int ask_table2(Table2Dialog&) { return 0; }
    virtual int ask_table3(Table3Dialog&) { return 0; }
    virtual int ask_arrcopy(ArrcopyDialog&) { return 0; }
    virtual int ask_text(TextDialog&) { return 0; }
    // ---- end shape dialogs ----
    // ---- cutting order dialogs ----
    // 1 when confirmed (members hold the edited values), 0 when cancelled.
    virtual int ask_sort(SortDialog&) { return 0; }
    virtual int ask_sp_order(SpOrderDialog&) { return 0; }
    virtual int ask_offset(OffsetDialog&) { return 0; }
    // ---- end cutting order dialogs ----
    // ---- milling dialogs ----
    // 1 when confirmed (members hold the edited values), 0 when cancelled.
    virtual int ask_frame(CframeDlg&) { return 0; }
    virtual int ask_concave(CconcaveDlg&) { return 0; }
    // ---- end milling dialogs ----
    // ---- resize dialog ----
    // 1 when confirmed (members hold the edited values), 0 when cancelled.
    virtual int ask_resize(CresizeDlg&) { return 0; }
    // ---- end resize dialog ----
    // ---- select tools dialog ----
    // 1 when confirmed (members hold the edited values), 0 when cancelled.
    virtual int ask_select(CselectDlg&) { return 0; }
    // ---- end select tools dialog ----
    // ---- industry selection ----
    // 1 when confirmed (members hold the edited values), 0 when cancelled.
    virtual int ask_industry(Cindustrysel&) { return 0; }
    // ---- end industry selection ----
    // ---- options dialog ----
    // 1 when confirmed (members hold the edited values), 0 when cancelled.
    virtual int ask_config(CconfigDlg&) { return 0; }
    // ---- end options dialog ----
    // ---- side panel ----
    // The side panel renews its captions and shows its current page again (headless: nothing).
    virtual void show_current_page() {}
    // ---- end side panel ----
    // ---- options dialogs ----
    // 1 when confirmed (members hold the edited values), 0 when cancelled.
    virtual int ask_quick_config(Cconfig1Dlg&) { return 0; }
    // The menus and every panel set their captions again for the language (headless: nothing).
    virtual void recaption_panels() {}
    // The pen rules by size and the pen offsets; 1 when confirmed, 0 when cancelled.
    virtual int ask_pen_rules(CpartspDlg&) { return 0; }
    virtual int ask_pen_offsets(CoffsetspDlg&) { return 0; }
    // ---- end options dialogs ----
};

// The operator the commands talk to; nullptr (headless) answers Cancel and ignores the rest.
Operator* the_operator();
Operator* set_operator(Operator* op);

// Scripted operator for tests and unattended runs: each prompt is answered by the next entry
// of the script (return 1 to confirm after editing the form, 0 to cancel); everything else is
// counted or recorded.
class ScriptedOperator : public Operator {
public:
    std::vector<std::function<int(ParamDialog&)>> prompts;
    std::vector<ParamDialog> asked;  // the forms as they were shown
    std::vector<std::function<int(FileDialog&)>> files;
    std::vector<FileDialog> files_asked;  // the file prompts as they were shown
    int redraws = 0, focus = 0, run_index_resets = 0, recording_stops = 0, quits = 0;
    int quit_code = -1;
    bool shift = false;

    int ask_params(ParamDialog& d) override;
    int choose_file(FileDialog& d) override;
    void redraw() override { ++redraws; }
    void focus_view() override { ++focus; }
    void reset_run_index() override { ++run_index_resets; }
    void flow_recording_stopped() override { ++recording_stops; }
    void quit(int code) override {
        ++quits;
        quit_code = code;
    }
    bool shift_held() override { return shift; }
    int simulations = 0;
    void start_simulation() override { ++simulations; }
    // ---- machine commands ----
    std::vector<int> machine_params_asked;  // the board date handed to each
    std::vector<int> machine_param_ids;     // and the board number
    int register_editors = 0;               // editors run
    int register_answer = 0;                // what each answers
    int run_machine_params(int board_id, int board_date) override {
        machine_param_ids.push_back(board_id);
        machine_params_asked.push_back(board_date);
        return 0;
    }
    int run_register_editor() override {
        ++register_editors;
        return register_answer;
    }
    // ---- end machine commands ----
    // ---- page and view commands ----
    // Each dialog is answered by the next entry of its script (Cancel when none is left); the
    // dialogs as shown are kept.
    std::vector<std::function<int(SendNameDialog&)>> send_names;
    std::vector<SendNameDialog> send_names_shown;
    std::vector<std::function<int(ProjectorDialog&)>> projectors;
    std::vector<ProjectorDialog> projectors_shown;
    int ask_send_name(SendNameDialog& d) override;
    int ask_projectors(ProjectorDialog& d) override;
    // ---- end page and view commands ----
    // ---- file open ----
    std::vector<std::string> opened_folders;
    void open_folder(const std::string& path) override { opened_folders.push_back(path); }
    std::vector<std::string> history_added;
    void add_to_history(const std::string& path) override { history_added.push_back(path); }
    // A file prompt's answer that selects each path in turn, previewing it as a dialog would,
    // then confirms (the paths, or the last one of a single selection) or cancels.
    static std::function<int(FileDialog&)> browse(std::vector<std::string> paths, bool confirm);
    // ---- end file open ----
    // ---- import text dialog ----
    // Each dialog is handed to the next entry of its script, which may edit it and call add
    // as the button would (close when none is left); the dialogs as shown are kept.
    std::vector<std::function<int(TextTableDialog&)>> text_tables;
    std::vector<TextTableDialog> text_tables_shown;
    int ask_text_table(TextTableDialog& d) override;
    // ---- end import text dialog ----
    // ---- shape dialogs ----
    // Every shape dialog is answered by the next entry of this one script (Cancel when none is
    // left; a refused check cancels too); copies of the dialogs as shown are kept.
    std::vector<std::function<int(ShapeDialog&)>> shapes;
    std::vector<std::shared_ptr<ShapeDialog>> shapes_shown;
    int ask_arc(ArcDialog& d) override { return answer_shape(d); }
    int ask_line(LineDialog& d) override { return answer_shape(d); }
    int ask_rect(RectDialog& d) override { return answer_shape(d); }
    int ask_table2(Table2Dialog& d) override { return answer_shape(d); }
    int ask_table3(Table3Dialog& d) override { return answer_shape(d); }
    int ask_arrcopy(ArrcopyDialog& d) override { return answer_shape(d); }
    int ask_text(TextDialog& d) override { return answer_shape(d); }
    template <class D>
    int answer_shape(D& d) {
        shapes_shown.push_back(std::make_shared<D>(d));
        return answer_from_script(shapes, d);
    }
    // ---- end shape dialogs ----
    // ---- cutting order dialogs ----
    // Each dialog is handed to the next entry of its script, which edits a copy (and may press
    // ">>" as the button would); a confirmed copy that passes check() is written back. Cancel
    // when none is left; the dialogs as shown are kept.
    std::vector<std::function<int(SortDialog&)>> sorts;
    std::vector<SortDialog> sorts_shown;
    std::vector<std::function<int(SpOrderDialog&)>> sp_orders;
    std::vector<SpOrderDialog> sp_orders_shown;
    std::vector<std::function<int(OffsetDialog&)>> offsets;
    std::vector<OffsetDialog> offsets_shown;
    int ask_sort(SortDialog& d) override;
    int ask_sp_order(SpOrderDialog& d) override;
    int ask_offset(OffsetDialog& d) override;
    // ---- end cutting order dialogs ----
    // ---- milling dialogs ----
    // Each dialog is handed to the next entry of its script, which may edit it (and use its
    // open and save buttons); values its check() refuses count as Cancel.
    std::vector<std::function<int(CframeDlg&)>> frames;
    std::vector<std::function<int(CconcaveDlg&)>> concaves;
    int frames_shown = 0, concaves_shown = 0;
    int ask_frame(CframeDlg& d) override;
    int ask_concave(CconcaveDlg& d) override;
    // ---- end milling dialogs ----
    // ---- resize dialog ----
    // Each dialog is handed to the next entry of this script, which edits a copy; a confirmed
    // copy that passes check() is written back. Cancel when none is left; copies as shown kept.
    std::vector<std::function<int(CresizeDlg&)>> resizes;
    std::vector<std::shared_ptr<CresizeDlg>> resizes_shown;
    int ask_resize(CresizeDlg& d) override;
    // ---- end resize dialog ----
    // ---- select tools dialog ----
    // Each dialog is handed to the next entry of its script, which may edit it (Cancel when
    // none is left).
    std::vector<std::function<int(CselectDlg&)>> selects;
    int selects_shown = 0;
    int ask_select(CselectDlg& d) override;
    // ---- end select tools dialog ----
    // ---- industry selection ----
    // Each dialog is handed to the next entry of its script, which edits a copy; a confirmed
    // copy that passes check() is written back. Cancel when none is left; copies as shown kept.
    std::vector<std::function<int(Cindustrysel&)>> industries;
    std::vector<std::shared_ptr<Cindustrysel>> industries_shown;
    int ask_industry(Cindustrysel& d) override;
    // ---- end industry selection ----
    // ---- options dialog ----
    // Each dialog is handed to the next entry of its script, which edits a copy (and may run
    // the dialog's buttons through its act); a confirmed copy that passes check() is written
    // back. Cancel when none is left; copies as shown kept.
    std::vector<std::function<int(CconfigDlg&)>> configs;
    std::vector<std::shared_ptr<CconfigDlg>> configs_shown;
    int ask_config(CconfigDlg& d) override;
    // ---- end options dialog ----
    // ---- side panel ----
    int current_page_shows = 0;
    void show_current_page() override { ++current_page_shows; }
    // ---- end side panel ----
    // ---- options dialogs ----
    // Each dialog is handed to the next entry of its script, which edits a copy; a confirmed
    // copy that passes check() is written back. Cancel when none is left; copies as shown kept.
    std::vector<std::function<int(Cconfig1Dlg&)>> quick_configs;
    std::vector<std::shared_ptr<Cconfig1Dlg>> quick_configs_shown;
    int ask_quick_config(Cconfig1Dlg& d) override;
    int recaptions = 0;
    void recaption_panels() override { ++recaptions; }
    std::vector<std::function<int(CpartspDlg&)>> pen_rules;
    std::vector<std::shared_ptr<CpartspDlg>> pen_rules_shown;
    std::vector<std::function<int(CoffsetspDlg&)>> pen_offsets;
    std::vector<std::shared_ptr<CoffsetspDlg>> pen_offsets_shown;
    int ask_pen_rules(CpartspDlg& d) override;
    int ask_pen_offsets(CoffsetspDlg& d) override;
    // ---- end options dialogs ----
};

}  // namespace vorn
