// Optimize commands that tidy the whole drawing: near, isolated and middle points, overlapping
// and repeated lines; that join it (merging, collinear merge, gap linking, pieces); and that
// break it (long lines, the work-area edge, pen-up corners, vertices). Each is a table entry of
// the common handler pattern.
#include <cmath>
#include <vector>

#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/operator.h"
#include "commands/handler_common.h"

using namespace optimize;

namespace {
using vorn::handlers::eng;
using Rows = std::vector<CvornDoc::Record>;

// The "merge" box of the collinear and overlap prompts: off for vertical layouts and when an
// opened file runs the flow, where the flow does its own merging.
int merge_box_preset() { return eng().m_layout_vertical || eng().m_exe_flow ? 0 : 1; }

// The break before merging: its code is recorded first, as the drawing is broken first.
void pre_separate(const std::vector<int>& k) {
    // Expects the answers in the order of merge_boxes: k[2] asks for the break and k[0] limits it
    // to the selection. An unticked k[2] leaves the drawing as it is.
    if (k[2]) eng().break_at_pen_up(k[0]);
}
void pre_separate_row(const std::vector<int>& k, Rows* rows) {
    // Tests the same two answers as pre_separate, so the rows tell what was run: 3014 for a break
    // of the selection, 1037 for the whole drawing, no row when the break was not asked for.
    // Change the two helpers together.
    if (k[2]) rows->push_back({k[0] ? 3014 : 1037, 0.0});
}
}  // namespace

// Ties command numbers to handlers, including the ones that optimize_direction.cpp and
// optimize_shapes.cpp define, so a handler added there needs a row here to be reached through this
// table. Two numbers may share a handler: 33523 and 33526 both run OnShortenCut.
void CvornDoc::bind_optimize_commands() {
    bind_commands({
        {32810, &CvornDoc::OnDelNear},         {32811, &CvornDoc::OnDelIsolate},
        {32987, &CvornDoc::OnDelLineMid},      {33042, &CvornDoc::OnDelOverlapLine},
        {33044, &CvornDoc::OnDelRepeatPline},  {33333, &CvornDoc::OnDelSameSpan},
        {33040, &CvornDoc::OnColline},         {32771, &CvornDoc::OnMerge},
        {32914, &CvornDoc::OnMergeNear},       {32909, &CvornDoc::OnLinkShortGap},
        {33195, &CvornDoc::OnLinkSameGap},     {32919, &CvornDoc::OnMakePiece},
        {33038, &CvornDoc::OnSeparateAll},     {33022, &CvornDoc::OnUnionSameDist},
        {33035, &CvornDoc::OnBreakLong},       {33036, &CvornDoc::OnBreakOnWorkrect},
        {33248, &CvornDoc::OnHalfBreakLong},   {33183, &CvornDoc::OnBreakAtUpAll},
        {33535, &CvornDoc::OnBreakAtVertexAll},
        // Start points and direction.
        {33010, &CvornDoc::OnChangeStartLeft}, {33011, &CvornDoc::OnChangeStartDown},
        {33012, &CvornDoc::OnChangeStartRight}, {33013, &CvornDoc::OnChangeStartUp},
        {33014, &CvornDoc::OnChangeStartLeftDown}, {33015, &CvornDoc::OnChangeStartRightDown},
        {33016, &CvornDoc::OnChangeStartRightUp}, {33017, &CvornDoc::OnChangeStartLeftUp},
        {33455, &CvornDoc::OnChangeStartMostSharp}, {33007, &CvornDoc::OnChangeStartLineMid},
        {33008, &CvornDoc::OnChangeStartLineStart}, {33009, &CvornDoc::OnChangeStartLineEnd},
        {33394, &CvornDoc::OnChangeStartLineMid2}, {33456, &CvornDoc::OnChangeStartNearCorner},
        {33082, &CvornDoc::OnClockwise},       {33083, &CvornDoc::OnAnticlockwise},
        {33328, &CvornDoc::OnOneDirection},    {33181, &CvornDoc::OnHorizontalFirst},
        {33420, &CvornDoc::OnOnlyClosed},
        // Smoothing, points, shapes and transforms.
        {33061, &CvornDoc::OnMeanSmooth},      {33215, &CvornDoc::OnInsertSmoothPt},
        {33224, &CvornDoc::OnRoundSmooth},     {33326, &CvornDoc::OnSmashArc},
        {33330, &CvornDoc::OnFormArc},         {33344, &CvornDoc::OnFormLongLine},
        {33360, &CvornDoc::OnDelZShape},       {33362, &CvornDoc::OnDelSharpCorner},
        {33191, &CvornDoc::OnInsertMid},       {33430, &CvornDoc::OnInsertCurvePoint},
        {33428, &CvornDoc::OnShortLineToCircle}, {33448, &CvornDoc::OnShrinkShortClosed},
        {33417, &CvornDoc::OnZoomShort},       {33367, &CvornDoc::OnCloseToAxis2},
        {32983, &CvornDoc::OnRotateAll90},     {32984, &CvornDoc::OnRotateAllMinus90},
        {32809, &CvornDoc::OnZoom},            {32985, &CvornDoc::OnZoomX},
        {32986, &CvornDoc::OnZoomY},           {33107, &CvornDoc::OnExchangeXY},
        {33156, &CvornDoc::OnInclineX},        {33391, &CvornDoc::OnInclineY},
        // Overcut and tool compensation.
        {33114, &CvornDoc::OnDoForwardCut},    {33116, &CvornDoc::OnDoForwardCut2},
        {33153, &CvornDoc::OnDoBackwardCut},   {33152, &CvornDoc::OnDoBackwardCut2},
        {33087, &CvornDoc::OnDoCornerOvercut}, {33089, &CvornDoc::OnCornerOvercut2},
        {33111, &CvornDoc::OnNoOvercut},       {33112, &CvornDoc::OnNoOvercut2},
        {33495, &CvornDoc::OnReverseCut},      {33497, &CvornDoc::OnReverseCut2},
        {33523, &CvornDoc::OnShortenCut},      {33526, &CvornDoc::OnShortenCut},
        {33085, &CvornDoc::OnStraight},        {33365, &CvornDoc::OnCutOutward},
        {33458, &CvornDoc::OnTowardSharp},     {33232, &CvornDoc::OnSharpGroove},
        {33247, &CvornDoc::OnFindOvercutLine}, {33384, &CvornDoc::OnDoOffset},
        {32783, &CvornDoc::OnOffsetLeft},      {32784, &CvornDoc::OnOffsetRight},
        {33376, &CvornDoc::OnIsNonovercuted},  {33377, &CvornDoc::OnIsOffseted},
    });
}

// Runs up to two deletions with the one prompted distance. The box is preset to ticked, so
// accepting the prompt unchanged removes near points first and isolated points after them.
void CvornDoc::OnDelNear() {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_near_dist, "临近距离", "near dist", 4001)};
    c.checks = {box("同时删除孤立点", "del isolate point", 1)};
    c.operation = [&e](const std::vector<int>& k) {
        e.del_near_points(e.m_near_dist);
        if (k[0]) e.del_isolated_points(e.m_near_dist);
    };
    c.near_cap = true;
    c.edit_tag = 210;
    // The value row comes before the operation rows, and those follow the order in which the
    // operation ran them. With the box ticked the rows are 4001 with the distance, 1003, 1005;
    // without it the last one is absent.
    c.records = [&e](const std::vector<int>& k) {
        Rows r{{4001, e.m_near_dist}, {1003, 0.0}};
        if (k[0]) r.push_back({1005, 0.0});
        return r;
    };
    RunCommand(c);
}

// The second half of OnDelNear as a command of its own: the same setting, the same engine call and
// the same code 1005.
void CvornDoc::OnDelIsolate() {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_near_dist, "临近距离", "near dist", 4001)};
    c.operation = [&e](const std::vector<int>&) { e.del_isolated_points(e.m_near_dist); };
    c.near_cap = true;
    c.edit_tag = 210;
    c.code = 1005;
    RunCommand(c);
}

void CvornDoc::OnDelLineMid() {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_chord_tol, "删点误差", "del point error", 4002)};
    c.checks = {box("删点后前先拟合长直线", "form long line before"), box("删点后拟合长直线", "form long line after")};
    // The point deletion uses the prompted chord tolerance, but both line fits take
    // m_smooth_error, which this prompt does not show; it is edited in the smoothing prompts. The
    // fits are independent: either, both or neither may run around the deletion.
    c.operation = [&e](const std::vector<int>& k) {
        if (k[0]) e.form_long_line(0, e.m_smooth_error);
        e.del_mid_points(e.m_chord_tol);
        if (k[1]) e.form_long_line(0, e.m_smooth_error);
    };
    c.edit_tag = 210;
    c.code = 1004;
    RunCommand(c);
}

// Removes duplicates in stages, from whole repeated paths down to partly covered lines, with
// optional merging before and after. The minimum length is handed to none of the calls; the prompt
// just stores it in the engine's member.
void CvornDoc::OnDelOverlapLine() {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_overlap_dist, "覆盖距离(容差)", "overlap dist", 4004),
                abs_field(&e.m_overlap_min_len, "小于这个长度不删除", "min dist", 4005)};
    c.checks = {box("先合并共线colline", "colline earlier"), box("只处理选中的only sel", "only bsel"),
                box("后合并共线colline", "colline afterwards"), box("最后合并相连的", "merge", merge_box_preset())};
    c.operation = [&e](const std::vector<int>& k) {
        const double od = e.m_overlap_dist;
        const int s = k[1];
        // Repeated paths go first and depend on no box. The 0 and 0.0 turn off the extension that
        // OnDelRepeatPline offers through the same two arguments.
        e.del_repeat_plines(od, s, 0, 0.0);
        if (k[0]) e.merge_collinear(od, s);
        e.del_overlap(od, s);
        if (k[2]) e.merge_collinear(od, s);
        // The merge angle is not part of this prompt, so its sign is dropped here rather than by
        // an abs_field. A stored -180 becomes 180 degrees, passed on as pi.
        if (k[3]) e.link_gaps_all(e.m_near_dist, radians(std::fabs(e.m_merge_angle)), 0, 0);
    };
    c.edit_tag = 610;
    c.cancel_redraws = true;
    // Rows follow the order of the operation, so 1009 can appear twice: boxes 0 and 2 ticked give
    // 4004, 4005, 1009, 1008, 1009. Ticking box 3 adds 1006 at the end.
    c.records = [&e](const std::vector<int>& k) {
        Rows r{{4004, e.m_overlap_dist}, {4005, e.m_overlap_min_len}};
        if (k[0]) r.push_back({1009, 0.0});
        r.push_back({1008, 0.0});
        if (k[2]) r.push_back({1009, 0.0});
        if (k[3]) r.push_back({1006, 0.0});
        return r;
    };
    RunCommand(c);
}

void CvornDoc::OnDelRepeatPline() {
    Cengine& e = eng();
    Cpar3 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_overlap_dist, "重叠距离(误差)", "overlap dist", 4004),
                abs_field(&e.m_overlap_min_len, "小于这个长度不删除", "min dist"),
                raw_field(&e.m_extend_dist, "延伸长度", "extend dist")};
    c.checks = {box("只处理选中的only sel", "only sel"), box("删除后延伸", "extend")};
    c.operation = [&e](const std::vector<int>& k) {
        // The flag k[1] and the length travel together, so the length is passed even when the
        // extension is unticked. It comes from a raw_field and therefore keeps the sign that was
        // typed.
        e.del_repeat_plines(e.m_overlap_dist, k[0], k[1], e.m_extend_dist);
    };
    c.edit_tag = 220;
    c.code = 1002;
    RunCommand(c);
}

void CvornDoc::OnDelSameSpan() {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_overlap_dist, "重叠距离(误差)", "overlap dist")};
    c.operation = [&e](const std::vector<int>&) { e.del_same_span(e.m_overlap_dist); };
    c.edit_tag = 120;
    RunCommand(c);
}

// Merges lines lying on one another's course, then optionally joins what touches. It shares
// m_overlap_dist with the overlap and repeat commands, so a distance changed here is also the one
// their prompts work with.
void CvornDoc::OnColline() {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_overlap_dist, "重叠距离(误差)", "overlap dist", 4004)};
    c.checks = {box("合并相连的", "merge", merge_box_preset())};
    c.operation = [&e](const std::vector<int>& k) {
        e.merge_collinear(e.m_overlap_dist, 0);
        if (k[0]) e.link_gaps_all(e.m_near_dist, radians(std::fabs(e.m_merge_angle)), 0, 0);
    };
    c.edit_tag = 610;
    c.records = [&e](const std::vector<int>& k) {
        Rows r{{4004, e.m_overlap_dist}, {1009, 0.0}};
        if (k[0]) r.push_back({1006, 0.0});
        return r;
    };
    RunCommand(c);
}

namespace {
// The order is a contract: the merge handlers pass box 0 and box 1 to link_gaps_all, and
// pre_separate reads boxes 0 and 2. The last box is 1 both as preset and without a prompt, so an
// unprompted merge still breaks first, while the other two boxes then count as 0.
std::vector<CvornDoc::CheckField> merge_boxes() {
    return {box("只处理选中的", "only do selected"), box("只在样片内合并", "only in piece"),
            box("先打散", "pre separate", 1, 1)};
}
// Writes the setting itself, not a copy. Values under 5, including 0 and negatives, become 180:
// 4.9 turns into 180, while 5 stays 5.
void raise_low_merge_angle() {
    if (eng().m_merge_angle < 5) eng().m_merge_angle = 180;
}
}  // namespace

void CvornDoc::OnMerge() {
    Cengine& e = eng();
    // Both values start afresh each time: they are no settings.
    double gap = 0.03, angle = 180;
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&gap, "合并距离", "merge dist")), unsaved(raw_field(&angle, "最大合并角度", "max ang"))};
    c.checks = merge_boxes();
    // Captures by reference because gap and angle are locals of this handler, and the fields point
    // at the same two variables. The command is therefore usable just while this call is running;
    // it must not be kept for later.
    c.operation = [&](const std::vector<int>& k) {
        raise_low_merge_angle();
        pre_separate(k);
        // The angle field is raw, so a typed minus sign is dropped here. The preset of 180 degrees
        // becomes pi.
        e.link_gaps_all(gap, radians(std::fabs(angle)), k[0], k[1]);
        // Runs after the linking with the same distance, so it works on the paths as they were
        // joined, not on the loose pieces.
        e.close_small_gaps(gap);
    };
    c.edit_tag = 610;
    c.records = [&e](const std::vector<int>& k) {
        Rows r;
        pre_separate_row(k, &r);
        r.push_back({4017, e.m_merge_angle});
        r.push_back({1050, 0.0});
        return r;
    };
    RunCommand(c);
}

// The counterpart of OnMerge that works with engine members instead of fresh locals: the near
// distance is a saved setting, the angle is taken over without saving the file.
void CvornDoc::OnMergeNear() {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_near_dist, "临近距离", "near dist"), unsaved(abs_field(&e.m_merge_angle, "最大合并角度", "max ang"))};
    c.checks = merge_boxes();
    c.operation = [&e](const std::vector<int>& k) {
        // Must come before the linking, which reads m_merge_angle back from the engine. A typed 3
        // is first raised to 180 and then passed as pi; in the other order the link would use 3
        // degrees.
        raise_low_merge_angle();
        pre_separate(k);
        e.link_gaps_all(e.m_near_dist, radians(e.m_merge_angle), k[0], k[1]);
        e.close_small_gaps(e.m_near_dist);
    };
    c.near_cap = true;
    c.records = [&e](const std::vector<int>& k) {
        Rows r;
        pre_separate_row(k, &r);
        r.push_back({4001, e.m_near_dist});
        r.push_back({4017, e.m_merge_angle});
        r.push_back({1006, 0.0});
        return r;
    };
    RunCommand(c);
}

// Joins path ends whose gap is within the link distance and whose corner is within the angle. Both
// fields are raw, so the typed sign reaches the engine.
void CvornDoc::OnLinkShortGap() {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_link_gap, "连接距离", "link dist", 4041), raw_field(&e.m_link_angle, "最大拐角度数", "max angle", 4042)};
    c.checks = {box("线条不能反向no reverse", "no reverse", 1)};
    c.operation = [&e](const std::vector<int>& k) {
        if (vorn::Operator* o = vorn::the_operator()) o->focus_view();
        const double a = radians(e.m_link_angle);
        // The two distances are the upper and lower bound of the gap. The lower one is 0.0 here,
        // where OnLinkSameGap passes a narrow band instead.
        e.link_gaps(0, e.m_link_gap, 0.0, a, 0);
        // With the box ticked, as preset, the one pass of type 0 above is all. Unticked, types 1
        // and 2 follow, and type 0 runs again on what they have joined, which makes four passes:
        // 0, 1, 2, 0.
        if (!k[0])
            for (int type : {1, 2, 0}) e.link_gaps(type, e.m_link_gap, 0.0, a, 0);
        e.close_small_gaps(e.m_link_gap);
    };
    c.code = 1087;
    RunCommand(c);
}

void CvornDoc::OnLinkSameGap() {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_link_gap, "连接距离", "link dist", 4041)};
    c.operation = [&e](const std::vector<int>&) {
        // A quarter of the near distance is the tolerance around the wanted gap. With a near
        // distance of 0.4 and a link distance of 10, q is 0.1 and gaps from 9.9 to 10.1 are looked
        // for.
        const double q = e.m_near_dist / 4;
        // The same four passes as OnLinkShortGap with its box unticked. There is no angle prompt;
        // the limit is kPi, or 180 degrees.
        for (int type : {0, 1, 2, 0}) e.link_gaps(type, e.m_link_gap + q, e.m_link_gap - q, kPi, 0);
        e.close_small_gaps(e.m_link_gap);
    };
    c.code = 1088;
    RunCommand(c);
}

void CvornDoc::OnMakePiece() {
    Command c;
    c.operation = [](const std::vector<int>&) {
        // The notch break has to precede make_piece, which then builds the pieces from the broken
        // paths. It depends on a setting, and code 1007 stands for both cases.
        if (eng().m_part_tail_i_notch) eng().break_i_notch(0);
        eng().make_piece();
    };
    c.edit_tag = 620;
    c.code = 1007;
    RunCommand(c);
}

void CvornDoc::OnSeparateAll() {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_up_angle, "提刀角度(外角)", "up angle"), abs_field(&e.m_up_angle_max, "最大提刀角度(外角)", "max up angle")};
    c.checks = {box("先提刀处打断", "pre break at up"), box("先节点处全部打断", "pre break at vertex")};
    // From the optional breaks to the one that runs in any case, so the last call sees the result
    // of the others. Neither angle is passed as an argument; the prompt leaves them in the
    // engine's members.
    c.operation = [&e](const std::vector<int>& k) {
        if (k[0]) e.break_at_up(0, 0, 0);
        if (k[1]) e.break_at_vertex(0);
        e.break_at_pen_up(0);
    };
    c.edit_tag = 620;
    // Mirrors the order of the operation. Both boxes ticked give 1051, 1098, 1037; none ticked
    // gives 1037 alone.
    c.records = [](const std::vector<int>& k) {
        Rows r;
        if (k[0]) r.push_back({1051, 0.0});
        if (k[1]) r.push_back({1098, 0.0});
        r.push_back({1037, 0.0});
        return r;
    };
    RunCommand(c);
}

void CvornDoc::OnUnionSameDist() {
    Command c;
    c.operation = [](const std::vector<int>&) { eng().union_same_length(); };
    c.edit_tag = 620;
    RunCommand(c);
}

void CvornDoc::OnBreakLong() {
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.checks = {box("只断开跨度超过幅面的", "only break long", 1), box("对半位置断开", "break in mid"),
                box("mark点位置断开", "break in mark")};
    // Box 2 outranks the others and gives mode 2. Otherwise an unticked box 0 gives mode 1
    // whatever box 1 says, and a ticked one gives 3 with box 1 or 0 without it. The presets 1, 0,
    // 0 therefore mean mode 0. Operation and records share this lambda, so they cannot disagree on
    // the mode.
    auto mode = [](const std::vector<int>& k) { return k[2] ? 2 : k[0] ? (k[1] ? 3 : 0) : 1; };
    c.operation = [mode](const std::vector<int>& k) { eng().break_long(mode(k)); };
    c.edit_tag = 610;
    c.records = [mode](const std::vector<int>& k) {
        // Some choices leave no row: mode 2, and mode 1 with box 1 ticked. Answers 0, 1, 0, for
        // example, break in mode 1 but return an empty list, while 0, 0, 0 returns 1018.
        switch (mode(k)) {
        case 3: return Rows{{1043, 0.0}};
        case 0: return Rows{{1017, 0.0}};
        case 1: return k[1] ? Rows{} : Rows{{1018, 0.0}};
        default: return Rows{};
        }
    };
    RunCommand(c);
}

void CvornDoc::OnBreakOnWorkrect() {
    Command c;
    // Chooses between two modes of break_long by the mark setting at the time of running: 2 when
    // m_mark_mode is 1, otherwise 1. The code 1018 is the same for both.
    c.operation = [](const std::vector<int>&) { eng().break_long(eng().m_mark_mode == 1 ? 2 : 1); };
    c.edit_tag = 610;
    c.code = 1018;
    RunCommand(c);
}

void CvornDoc::OnHalfBreakLong() {
    Command c;
    // Mode 3 is what OnBreakLong reaches with boxes 0 and 1 ticked and box 2 clear, and the code
    // 1043 matches too, but here no prompt is shown.
    c.operation = [](const std::vector<int>&) { eng().break_long(3); };
    c.edit_tag = 610;
    c.code = 1043;
    RunCommand(c);
}

// One command with two forms of prompt. In the notch form the third value is the notch angle and
// the fourth box means right turns; in the plain form they are the extension length and the
// extension switch. The form is settled once, before the prompt, and the operation captures it by
// value so that it reads the answers the same way.
void CvornDoc::OnBreakAtUpAll() {
    Cengine& e = eng();
    auto notch_tool = [](int t) { return t == 25 || t == 26; };
    const bool notch = e.m_special_mode == kSpecialBedINotch || notch_tool(e.m_tool_type1) || notch_tool(e.m_tool_type2);
    // The preset goes to both of the last two boxes. In the plain form that means left turns with
    // extension; in the notch form left and right are both ticked, which comes out as turn 0, no
    // restriction.
    const int turn_preset = e.m_special_mode == kSpecialSelectionMargins ? 1 : 0;
    Cpar3 d;
    Command c;
    c.dialog = &d;
    c.always_prompt = true;
    c.values = {abs_field(&e.m_up_angle, "提刀角度(外角)", "up angle"),
                unsaved(abs_field(&e.m_up_angle_max, "最大提刀角度(外角)", "up angle max")),
                notch ? abs_field(&e.m_notch_max_angle, "剪口最大角度(V顶点处内角)", "notch angle")
                      : raw_field(&e.m_extend_dist, "延伸长度", "ext dist")};
    c.checks = {member_box(&e.m_overcut_only_sel, "只处理选中的", "only sel"),
                member_box(&e.m_break_separate, "打断后全部打散", "separate all"),
                box("只打断左拐的位置", "only turn left", turn_preset),
                notch ? box("只打断向右拐的", "only turn right", turn_preset) : box("打断后延伸", "extend", turn_preset)};
    c.operation = [&e, notch](const std::vector<int>& k) {
        int turn = k[2], extend = k[3];
        if (notch) {
            // Left alone gives 1 and right alone gives 2. Both or neither give 0, since ticking
            // the two restrictions together excludes no corner. The extension is then forced off
            // because k[3] has been used up as the right-turn box.
            turn = k[2] && !k[3] ? 1 : k[3] && !k[2] ? 2 : 0;
            extend = 0;
        }
        e.break_at_up(k[0], turn, extend);
        // Separating follows the break, over the same scope: k[0] limits both calls to the
        // selection.
        if (k[1]) e.break_at_pen_up(k[0]);
        e.m_show_start = 1;
    };
    c.records = [&e](const std::vector<int>& k) {
        // The two angle rows are written in either form of the prompt, even when the notch angle
        // was not asked for. The selection box switches both operation codes, 1051 to 3012 and
        // 1037 to 3014.
        Rows r{{4011, e.m_notch_max_angle}, {4006, e.m_up_angle}, {k[0] ? 3012 : 1051, 0.0}};
        if (k[1]) r.push_back({k[0] ? 3014 : 1037, 0.0});
        return r;
    };
    RunCommand(c);
}

void optimize::break_at_vertex_command(CvornDoc& doc, int only_sel_preset) {
    Cpar1 d;
    CvornDoc::Command c;
    c.dialog = &d;
    c.checks = {box("只处理选中的", "only sel", only_sel_preset)};
    c.operation = [](const std::vector<int>& k) {
        eng().break_at_vertex(k[0]);
        // The pen-up break is added just for a selection; a run over the whole drawing stops after
        // the vertex break.
        if (k[0]) eng().break_at_pen_up(1);
        eng().m_show_start = 1;
    };
    c.code = 1098;
    // Box 0, the selection box, is the one tied to code 3081; 1098 is the code for the whole
    // drawing. If boxes are added before it, this index has to move as well.
    c.selected_code = 3081;
    c.selected_check = 0;
    doc.RunCommand(c);
}

void CvornDoc::OnBreakAtVertexAll() { break_at_vertex_command(*this, 0); }
