// The cutting order: the outer sorts of the Optimize menu and their sort dialog, the inner
// sorts of each piece, the bar sorts, the pen order send switch and Edit > set order.
#include <algorithm>
#include <vector>

#include "commands/dialog_values.h"
#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/sort_dialogs.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/operator.h"
#include "commands/handler_common.h"

using namespace optimize;

namespace {
using vorn::handlers::eng;
using vorn::handlers::focus_view;

// Binds the cutting order menu ids to their handlers and runs the engine's sorts for them. The
// outer sorts gather their settings in one OuterSort, from the stored choices, a menu entry's
// presets or the sort dialog, then sort the pieces, optionally sort inside them, close the edit
// and record a flow code. The inner, bar and manual commands instead describe themselves in a
// Command and leave its execution to RunCommand. Setting a sequence number runs its own prompt and
// closes its own edit.
enum OuterKind { kNearPrior, kLeftPrior, kSortingTools };

// What one outer sort runs with: the stored choices, or a dialog's, or a menu entry's presets.
struct OuterSort {
    // stored_sort fills these fields by position. Since they share one type, reordering them here
    // without reordering the list there would compile and silently swap settings.
    int zones, priority, near_point, dir_point, consider, make_piece, inner_on, inner_kind, find_first;
    double weight;
};

OuterSort stored_sort() {
    const Cengine& e = eng();
    // find_first has no stored counterpart, so it starts at 0 and only a confirmed dialog can set
    // it.
    return {e.m_sort_zone_mode, e.m_sort_priority, e.m_sort_near_point, e.m_sort_dir_point, e.m_sort_consider,
            e.m_sort_make_piece, e.m_sort_inner_on, e.m_sort_inner_kind, 0, e.m_sort_outer_weight};
}

// The directional sort's mode: the judge point plus the priority's base, and for "left" and
// the lower-left corner the secondary criterion.
int directional_code(const OuterSort& s) {
    // The bases keep the priorities apart while the judge point fills the last digit. Lower-left
    // corner (4) with judge point 2 and consider 2 gives 2 + 200 + 20 = 222; left (1) with judge
    // point 1 and consider 1 gives 11. Priority 0 is not directional and yields -1, like an
    // unknown value.
    switch (s.priority) {
    case 1: return s.dir_point + (s.consider == 1 ? 10 : 0);
    case 2: return s.dir_point + 50;
    case 3: return s.dir_point + 100;
    case 4: return s.dir_point + 200 + (s.consider == 1 ? 10 : s.consider == 2 ? 20 : 0);
    case 5: return s.dir_point + 150;
    default: return -1;
    }
}

// The code a finished outer sort records; 0 for a combination no code stands for.
int outer_code(const OuterSort& s) {
    // Zones are tested first because run_outer_sort also lets them override the priority. Zone
    // mode 3 gives 1057, whatever priority is set.
    if (s.zones >= 1 && s.zones <= 4) return 1054 + s.zones;
    if (s.priority == 0) return 1013;
    if (s.priority == 1 && s.dir_point == 1) return 1012;
    if (s.priority == 1 && s.dir_point == 2) return 1059;
    if (s.priority == 2 && s.dir_point == 2) return 1060;
    if (s.priority == 3 && s.dir_point == 1) return 1061;
    if (s.priority == 5 && s.dir_point == 2) return 1062;
    return 0;
}

// The inner sort list: indexes 0 to 8 are their criteria, 9 the pen order, 10 min down+near.
int inner_criterion(int index) {
    // The list position and the engine's criterion part ways after 8: position 9 becomes 12 and 10
    // becomes 13, the same criteria the define SP and min down+near menu commands pass. Any other
    // index gives -1, which makes run_outer_sort skip the inner sort.
    if (index >= 0 && index <= 8) return index;
    if (index == 9) return 12;
    if (index == 10) return 13;
    return -1;
}

void run_outer_sort(const OuterSort& s) {
    Cengine& e = eng();
    // Making pieces comes first, so that the sorts below work on the resulting pieces.
    if (s.make_piece) e.make_piece();
    if (s.zones >= 1 && s.zones <= 4) {
        // A zone mode of 1 to 4 replaces both the near and the directional sort. It uses the zone
        // gap and judge point, but neither the weight nor the priority.
        e.sort_pieces_zones(s.zones, e.m_zone_gap, s.dir_point);
    } else if (s.priority == 0) {
        e.sort_pieces_near(s.near_point, s.weight, s.find_first, 1);
    } else {
        const int code = directional_code(s);
        // A priority without a directional code leaves the piece order alone, yet the inner sort
        // below can still run.
        if (code >= 0) e.sort_pieces_directional(code, s.weight, 1);
    }
    const int criterion = inner_criterion(s.inner_kind);
    if (s.inner_on && criterion >= 0) e.sort_key_ops(criterion, s.weight, 0, 0);
}
}  // namespace

void CvornDoc::bind_cutting_order_commands() {
    bind_commands({
        {32812, &CvornDoc::OnNearPrior},         {32813, &CvornDoc::OnLeftPrior},
        {33161, &CvornDoc::OnSortingTools},      {33025, &CvornDoc::OnSortInPieceNear},
        {33046, &CvornDoc::OnSortInPieceMinLeft}, {33047, &CvornDoc::OnSortInPieceMinLeftNear},
        {33249, &CvornDoc::OnSortInPieceMaxLeft}, {33260, &CvornDoc::OnSortInPieceShort},
        {33300, &CvornDoc::OnSortInPieceMinYDown}, {33315, &CvornDoc::OnSortInPieceCenter},
        {33316, &CvornDoc::OnSortInPieceInclude}, {33343, &CvornDoc::OnSortInPieceMaxYDown},
        {33177, &CvornDoc::OnSortInPieceOrderSP}, {33178, &CvornDoc::OnSortInPieceSPInverted},
        {33319, &CvornDoc::OnSortInPieceDefineSP}, {33443, &CvornDoc::OnSortInPieceMinYDownNear},
        {33488, &CvornDoc::OnSortInPieceMaxYUp}, {33489, &CvornDoc::OnSortInPieceMaxRight},
        {33030, &CvornDoc::OnSortingBar},        {33261, &CvornDoc::OnSortingBar2},
        {32838, &CvornDoc::OnOrderSP},           {32777, &CvornDoc::OnOrderFirst},
        {32780, &CvornDoc::OnOrderLast},         {32778, &CvornDoc::OnOrderForward},
        {32779, &CvornDoc::OnOrderBackward},     {33209, &CvornDoc::OnOrderSetSequence},
    });
}

void CvornDoc::outer_sort_command(int kind) {
    Cengine& e = eng();
    if (e.m_beams < 2) reset_view_interaction();
    OuterSort s = stored_sort();
    // A menu entry's own presets: without the dialog they hold for this run only, so that
    // near and left prior sort as their names (and their recorded codes) say.
    if (kind != kSortingTools) {
        // Zones must be cleared along with setting the priority, or a stored zone mode would win
        // in run_outer_sort. When the dialog is shown, these presets are only its starting values,
        // and what the operator confirms is stored.
        s.priority = kind == kNearPrior ? 0 : 1;
        s.zones = 0;
        s.inner_on = 0;
        if (kind == kLeftPrior) s.make_piece = 1;
    }
    if (e.m_param_prompt) {
        CsortDlg d;
        d.near_point = s.near_point;
        d.priority = s.priority;
        d.dir_point = s.dir_point;
        d.inner_on = s.inner_on;
        d.inner_kind = s.inner_kind;
        d.send_order = e.m_inner_number_mode;
        d.make_piece = s.make_piece;
        d.weight = e.m_sort_weight;
        d.consider = s.consider;
        d.find_first = 0;
        d.zones = s.zones;
        d.zone_gap = e.m_zone_gap;
        // Cancel returns before any sort setting is written, any sort runs or the edit is closed.
        if (d.DoModal() != IDOK) {
            focus_view();
            return;
        }
        e.m_sort_near_point = d.near_point;
        e.m_sort_priority = d.priority;
        e.m_sort_dir_point = d.dir_point;
        e.m_sort_inner_on = d.inner_on;
        e.m_sort_inner_kind = d.inner_kind;
        e.m_inner_number_mode = d.send_order;
        e.m_sort_make_piece = d.make_piece;
        e.m_sort_outer_weight = d.weight;
        e.m_sort_consider = d.consider;
        e.m_sort_zone_mode = d.zones;
        e.m_zone_gap = d.zone_gap;
        e.save_params(0);
        // Rereading the engine makes the run use exactly the values just confirmed. It also resets
        // find_first to 0, so the dialog's answer has to be copied in afterwards.
        s = stored_sort();
        s.find_first = d.find_first;
    } else if (kind == kLeftPrior) {
        // Without the dialog, left prior fixes the judge point at 1, whatever is stored. Together
        // with priority 1 this makes outer_code return 1012.
        s.dir_point = 1;
    }
    run_outer_sort(s);
    e.end_edit(530);
    if (e.m_flow_recording) {
        const int code = outer_code(s);
        // The zone gap is recorded ahead of the sort that depends on it: zone mode 2 records 4040
        // with the gap, then 1056. Code 0 records nothing.
        if (s.zones >= 1 && s.zones <= 4) RecordOperation(4040, e.m_zone_gap, 1);
        if (code) RecordOperation(code, 0.0, 0);
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnNearPrior() { outer_sort_command(kNearPrior); }
void CvornDoc::OnLeftPrior() { outer_sort_command(kLeftPrior); }
void CvornDoc::OnSortingTools() { outer_sort_command(kSortingTools); }

void CvornDoc::inner_sort_command(int criterion, int code, int selected_code, int reverse) {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    // The operation below reads the weight from the engine when it runs, not when the command is
    // built, so it uses whatever value the field has stored by then.
    c.values = {abs_field(&e.m_sort_weight, "排序权重", "weight")};
    // The order of the boxes is the order of k in the operation: k[0] allows reversing, k[1]
    // limits the sort to the selection. selected_check = 1 refers to the second box, so it must
    // change if the boxes are reordered.
    c.checks = {box("允许起点终点反向", "reverse", reverse, reverse),
                member_box(&e.m_overcut_only_sel, "只处理选中的", "only do select", -1)};
    c.operation = [&e, criterion](const std::vector<int>& k) { e.sort_key_ops(criterion, e.m_sort_weight, k[0], k[1]); };
    c.edit_tag = 520;
    c.code = code;
    c.selected_code = selected_code;
    c.selected_check = 1;
    RunCommand(c);
}

// The arguments are the criterion, the code, the code for a selection and the initial reverse
// setting. Criteria 0 to 8 run parallel to codes 1063 to 1071, but 9 is not used here and 12
// passes 0 for its codes, so 10 has 1072 and 13 has 1074. Do not compute a code from a criterion.
// Each nonzero selection code is its plain code plus 1988.
void CvornDoc::OnSortInPieceNear() { inner_sort_command(0, 1063, 3051, 0); }
void CvornDoc::OnSortInPieceMinLeft() { inner_sort_command(1, 1064, 3052, 0); }
// This and min Y down near are the two commands that start with reverse on.
void CvornDoc::OnSortInPieceMinLeftNear() { inner_sort_command(2, 1065, 3053, 1); }
void CvornDoc::OnSortInPieceMaxLeft() { inner_sort_command(3, 1066, 3054, 0); }
void CvornDoc::OnSortInPieceShort() { inner_sort_command(4, 1067, 3055, 0); }
void CvornDoc::OnSortInPieceMinYDown() { inner_sort_command(5, 1068, 3056, 0); }
void CvornDoc::OnSortInPieceCenter() { inner_sort_command(6, 1069, 3057, 0); }
void CvornDoc::OnSortInPieceInclude() { inner_sort_command(7, 1070, 3058, 0); }
void CvornDoc::OnSortInPieceMaxYDown() { inner_sort_command(8, 1071, 3059, 0); }
void CvornDoc::OnSortInPieceOrderSP() { inner_sort_command(10, 1072, 3060, 0); }
void CvornDoc::OnSortInPieceSPInverted() { inner_sort_command(11, 1073, 3061, 0); }
void CvornDoc::OnSortInPieceDefineSP() { inner_sort_command(12, 0, 0, 0); }
void CvornDoc::OnSortInPieceMinYDownNear() { inner_sort_command(13, 1074, 3062, 1); }
void CvornDoc::OnSortInPieceMaxYUp() { inner_sort_command(14, 1075, 3063, 0); }
void CvornDoc::OnSortInPieceMaxRight() { inner_sort_command(15, 1076, 3064, 0); }

void CvornDoc::bar_sort_command(int mode, int code) {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    // The overlap distance is not an argument of sort_bars; the field is bound to the engine's own
    // member. Only the mode and the two boxes are passed, k[0] for horizontal then vertical and
    // k[1] for merging afterwards.
    c.values = {abs_field(&e.m_overlap_dist, "重叠距离", "overlap gap")};
    c.checks = {box("先横再竖", "horizontal vertical"), box("最后合并相连的", "merge after")};
    c.operation = [&e, mode](const std::vector<int>& k) { e.sort_bars(mode, k[0], k[1]); };
    c.edit_tag = 1;
    c.code = code;
    RunCommand(c);
}

void CvornDoc::OnSortingBar() { bar_sort_command(0, 1040); }
void CvornDoc::OnSortingBar2() { bar_sort_command(1, 1041); }

// Send by pen number, smallest first; like the other display-side switches it is not saved.
void CvornDoc::OnOrderSP() {
    eng().m_inner_number_mode = 1;
    UpdateAllViews();
    focus_view();
}

// The manual orders act on whole pieces, so piece select mode comes on; the stepwise ones
// also show the sequence numbers they change.
void CvornDoc::manual_order_command(int (Cengine::*order)(), bool sequence, int code) {
    Command c;
    c.operation = [order, sequence](const std::vector<int>&) {
        Cengine& e = eng();
        // The modes are switched inside the operation, ahead of the order call, so they change
        // only when RunCommand actually runs it.
        e.m_inside_click_select = 1;
        if (sequence) e.m_show_sequence = 1;
        (e.*order)();
    };
    // First and last bring a code and close under tag 530; forward and backward pass 0 and use
    // 430.
    c.edit_tag = code ? 530 : 430;
    c.code = code;
    RunCommand(c);
}

void CvornDoc::OnOrderFirst() { manual_order_command(&Cengine::order_first, false, 3029); }
void CvornDoc::OnOrderLast() { manual_order_command(&Cengine::order_last, false, 3030); }
void CvornDoc::OnOrderForward() { manual_order_command(&Cengine::order_forward, true, 0); }
void CvornDoc::OnOrderBackward() { manual_order_command(&Cengine::order_backward, true, 0); }

void CvornDoc::OnOrderSetSequence() {
    Cengine& e = eng();
    // Both modes are switched on before the prompt, so they stay on even if it is cancelled.
    e.m_inside_click_select = 1;
    e.m_show_sequence = 1;
    Cpar1 d;
    // The prompt offers the number after the last one used: with m_click_sort_next at 4 it shows
    // 5.
    d.values[0] = e.m_click_sort_next + 1.0;
    d.value_captions[0] = e.m_language < 2 ? "序号seq" : "seq";
    reset_view_interaction();
    int typed = 0;
    // A number that cannot be converted to an int ends the command just as Cancel does, with the
    // order untouched.
    if (d.DoModal() != IDOK || !typed_to_int(d.values[0], &typed)) {
        focus_view();
        return;
    }
    // Numbers beyond the last piece are cut to the piece count. With 12 pieces, typing 99 gives
    // position 12, and order_set_sequence receives 11 because it is passed one less than the typed
    // position.
    const int position = std::min(typed, e.piece_count());
    if (position != e.m_click_sort_next) e.m_click_sort_next = position;
    e.order_set_sequence(e.m_click_sort_next - 1);
    e.clear_selection();
    e.end_edit(530);
    UpdateAllViews();
    focus_view();
}
