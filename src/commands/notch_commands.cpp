// The notch commands of Optimize > notch, Select > notch and Industry > clothing: each asks
// for the notch settings it uses, runs its conversion, break, move or selection and records
// the settings' parameter codes before its operation code.
#include <functional>
#include <utility>
#include <vector>

#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "commands/handler_common.h"

using namespace optimize;

namespace {
using vorn::handlers::eng;
using Rows = std::vector<CvornDoc::Record>;

// The notch values are stored as typed, every one of them once any has changed.
Field max_len(bool v_to_i = false) {
    return raw_field(&eng().m_notch_max_len, v_to_i ? "最大剪口长度" : "剪口最大长度", "max dist", 4009);
}
Field min_len() { return raw_field(&eng().m_notch_min_len, "最小长度", "min dist", 4010); }
Field max_angle() { return raw_field(&eng().m_notch_max_angle, "剪口最大角度(V顶点处内角)", "max angle", 4011); }
Field min_angle() { return raw_field(&eng().m_notch_min_angle, "剪口最小角度(V顶点处内角)", "min angle", 4012); }
Field i_sp(bool v_to_i = false) {
    Field f = int_field(&eng().m_i_notch_sp, v_to_i ? "变成的I剪口SP" : "变成的 I 剪口SP", "SP");
    f.code = 4026;
    return f;
}
std::vector<Field> l2() { return {max_len(), min_len()}; }
std::vector<Field> l4() { return {max_len(), min_len(), max_angle(), min_angle()}; }
std::vector<Field> lv(double* width, double* height, int code) {
    return {max_len(), min_len(), raw_field(width, "变成的V剪口宽度", "width", code),
            raw_field(height, "变成的V剪口深度", "height", code + 1)};
}

// "ext I" is taken whatever else changed; the two search boxes save when they change.
Box ext_i(bool v_to_i = false) {
    return member_box(&eng().m_i_notch_extend, v_to_i ? "并且延长I剪口" : "并且延长 I 剪口", "ext I", -1);
}
Box compared(int* target, const char* zh, const char* en) {
    Box b = member_box(target, zh, en, -1);
    b.compared = true;
    return b;
}
std::vector<Box> ti_boxes(bool v_to_i = false) {
    return {ext_i(v_to_i), compared(&eng().m_notch_no_outer, "不用找到剪口的外框", "no find outer"),
            compared(&eng().m_notch_include_sp1, "包括sp1里面的剪口", "include sp1")};
}

Rows value_rows(const std::vector<Field>& fields) {
    Rows r;
    for (const Field& f : fields) r.push_back({f.code, f.d ? *f.d : *f.i});
    return r;
}
// The parameter rows, then 4027 with the extended code when "ext I" is on, else the plain code.
std::function<Rows(const std::vector<int>&)> i_rows(std::vector<Field> fields, int plain, int extended) {
    return [fields, plain, extended](const std::vector<int>&) {
        Rows r = value_rows(fields);
        if (eng().m_i_notch_extend) {
            r.push_back({4027, eng().m_i_notch_extend_len});
            r.push_back({extended, 0.0});
        } else {
            r.push_back({plain, 0.0});
        }
        return r;
    };
}

// T to I also records its two search boxes.
std::function<Rows(const std::vector<int>&)> ti_rows() {
    return [](const std::vector<int>& k) {
        Cengine& e = eng();
        Rows r = i_rows({max_len(), min_len(), i_sp()}, 1029, 1030)(k);
        r.insert(r.end() - (e.m_i_notch_extend ? 2 : 1),
                 {{4028, double(e.m_notch_no_outer)}, {4029, double(e.m_notch_include_sp1)}});
        return r;
    };
}

// I and T notches turned into V leave their I bars behind for the special blade tools: the
// isolated two-point lines of notch length are deleted.
void notch_leftovers() {
    Cengine& e = eng();
    auto notch_tool = [](int t) { return t == 25 || t == 26; };
    if (e.m_special_mode != kSpecialBedINotch && !notch_tool(e.m_tool_type1) && !notch_tool(e.m_tool_type2)) return;
    e.clear_selection();
    e.select_isolated(1, e.m_notch_max_len, e.m_notch_min_len);
    e.delete_selected();
}

// The common shape: a prompt of these values and boxes, the operation, the edit tag,
// and the operation code after the values' parameter codes (0: nothing recorded).
int notch_command(CvornDoc& doc, Cpar& d, std::vector<Field> values, std::vector<Box> checks,
                  std::function<void(const std::vector<int>&)> operation, int code,
                  std::function<Rows(const std::vector<int>&)> records = nullptr, bool always_saves = false,
                  int tag = 800) {
    CvornDoc::Command c;
    c.dialog = &d;
    c.values = std::move(values);
    c.checks = std::move(checks);
    c.operation = std::move(operation);
    c.edit_tag = tag;
    c.code = code;
    c.records = std::move(records);
    c.always_saves = always_saves;
    return doc.RunCommand(c);
}
// An operation that takes no check boxes.
template <class F>
std::function<void(const std::vector<int>&)> run(F f) {
    return [f](const std::vector<int>&) { f(); };
}
}  // namespace

void CvornDoc::bind_notch_commands() {
    bind_commands({
        {33299, &CvornDoc::OnNotchIToV},  {33297, &CvornDoc::OnNotchTToV},  {33298, &CvornDoc::OnNotchUToV},
        {33341, &CvornDoc::OnNotchVToV},  {33055, &CvornDoc::OnNotchTToI},  {33052, &CvornDoc::OnNotchUToI},
        {32992, &CvornDoc::OnNotchVToI},  {33054, &CvornDoc::OnPartTNotch}, {33056, &CvornDoc::OnPartTNotchToI},
        {33051, &CvornDoc::OnPartUNotch}, {33053, &CvornDoc::OnPartUNotchToI}, {32989, &CvornDoc::OnPartVNotch},
        {33172, &CvornDoc::OnPartVNotchOutward}, {33048, &CvornDoc::OnPartVNotchToI},
        {33473, &CvornDoc::OnInvertVNotch}, {33162, &CvornDoc::OnResizeVNotch}, {33118, &CvornDoc::OnRoundVNotch},
        {33058, &CvornDoc::OnBreakITail}, {33059, &CvornDoc::OnBreakIHead}, {33135, &CvornDoc::OnBreakOutward},
        {33460, &CvornDoc::OnMoveINotch}, {33355, &CvornDoc::OnSeparateTailINotch},
        {33124, &CvornDoc::OnSelectINotch}, {33254, &CvornDoc::OnSelectTNotch}, {33122, &CvornDoc::OnSelectVNotch},
        // The notch tools dialog is not part of this program: the entry is there and does nothing.
        {33294, &CvornDoc::OnEmpty},
    });
}

void CvornDoc::OnNotchIToV() {
    Cengine& e = eng();
    Cpar4 d;
    d.title = e.m_language < 2 ? "分体I剪口变连体V剪口" : "I --> V";
    notch_command(*this, d, lv(&e.m_i_to_v_width, &e.m_i_to_v_height, 4033), {}, run([&e] {
                      e.notch_i_to_v();
                      notch_leftovers();
                  }),
                  1031);
}

void CvornDoc::OnNotchTToV() {
    Cengine& e = eng();
    Cpar4 d;
    notch_command(*this, d, lv(&e.m_t_to_v_width, &e.m_t_to_v_height, 4037), {}, run([&e] {
                      e.notch_t_to_v();
                      notch_leftovers();
                  }),
                  1033);
}

void CvornDoc::OnNotchUToV() {
    Cengine& e = eng();
    Cpar4 d;
    notch_command(*this, d, lv(&e.m_u_to_v_width, &e.m_u_to_v_height, 4035), {}, run([&e] { e.notch_u_to_v(); }),
                  1032);
}

void CvornDoc::OnNotchVToV() {
    Cpar4 d;
    notch_command(*this, d, l4(), {}, run([] { eng().notch_v_to_v(); }), 1036);
}

void CvornDoc::OnNotchTToI() {
    Cpar3 d;
    notch_command(*this, d, {max_len(), min_len(), i_sp()}, ti_boxes(),
                  run([] { eng().notch_t_to_i(eng().m_notch_no_outer); }), 0, ti_rows(), true);
}

void CvornDoc::OnNotchUToI() {
    Cpar3 d;
    notch_command(*this, d, {max_len(), min_len(), i_sp()}, {ext_i()}, run([] { eng().notch_u_to_i(); }), 0);
}

void CvornDoc::OnNotchVToI() {
    Cpar5 d;
    notch_command(*this, d, {max_len(true), min_len(), max_angle(), min_angle(), i_sp(true)}, ti_boxes(true),
                  run([] { eng().v_notch_to_i(eng().m_notch_no_outer); }), 0, nullptr, true);
}

void CvornDoc::OnPartTNotch() {
    Cpar2 d;
    notch_command(*this, d, l2(), {}, run([] { eng().part_t_notch(0); }), 0);
}

void CvornDoc::OnPartTNotchToI() {
    Cpar3 d;
    notch_command(*this, d, {max_len(), min_len(), i_sp()}, ti_boxes(), run([] { eng().part_t_notch(5); }), 0,
                  ti_rows(), true);
}

void CvornDoc::OnPartUNotch() {
    Cpar2 d;
    notch_command(*this, d, l2(), {}, run([] { eng().part_u_notch(0); }), 0);
}

void CvornDoc::OnPartUNotchToI() {
    const std::vector<Field> values = {max_len(), min_len(), i_sp()};
    Cpar3 d;
    notch_command(*this, d, values, {ext_i()}, run([] {
                      eng().part_u_notch(5);
                      eng().notch_u_to_i();
                  }),
                  0, i_rows(values, 1027, 1028));
}

void CvornDoc::OnPartVNotch() {
    Cpar4 d;
    notch_command(*this, d, l4(), {}, run([] { eng().part_v_notch(0); }), 0);
}

// Its four parameter rows go in before the operation and leave recording armed, so the next
// command recorded runs with these notch settings.
void CvornDoc::OnPartVNotchOutward() {
    Cpar4 d;
    notch_command(*this, d, l4(), {}, run([this] {
                      if (eng().m_flow_recording)
                          for (const Record& r : value_rows(l4())) RecordOperation(r.code, r.value, 1);
                      eng().part_v_notch(3);
                  }),
                  0);
}

void CvornDoc::OnPartVNotchToI() {
    const std::vector<Field> values = {max_len(true), min_len(), max_angle(), min_angle(), i_sp(true)};
    Cpar5 d;
    notch_command(*this, d, values, {ext_i(true)}, run([] {
                      eng().part_v_notch(5);
                      eng().v_notch_to_i(0);
                  }),
                  0, i_rows(values, 1025, 1026));
}

void CvornDoc::OnInvertVNotch() {
    Cpar4 d;
    notch_command(*this, d, l4(), {}, run([] { eng().part_v_notch(4); }), 0);
}

void CvornDoc::OnResizeVNotch() {
    Cengine& e = eng();
    Cpar6 d;
    d.title = e.m_language < 2 ? "修改V剪口尺寸" : "resize V";
    notch_command(*this, d,
                  {raw_field(&e.m_notch_max_len, "旧剪口最大长度", "max dist", 4009),
                   raw_field(&e.m_notch_min_len, "旧剪口最小长度", "min dist", 4010),
                   raw_field(&e.m_notch_max_angle, "旧剪口最大角度(V顶点处内角)", "max angle", 4011),
                   raw_field(&e.m_notch_min_angle, "旧剪口最小角度(V顶点处内角)", "min angle", 4012),
                   raw_field(&e.m_v_resize_width, "新V剪口开口宽度", "width", 4031),
                   raw_field(&e.m_v_resize_height, "新V剪口深度", "height", 4032)},
                  {}, run([&e] { e.part_v_notch(2); }), 1035);
}

void CvornDoc::OnRoundVNotch() {
    Cengine& e = eng();
    std::vector<Field> values = l4();
    values.push_back(raw_field(&e.m_round_max_angle, "最大倒角角度(外角)", "max round angle", 4020));
    values.push_back(raw_field(&e.m_round_min_angle, "最小倒角角度(外角)", "min round angle", 4021));
    values.push_back(raw_field(&e.m_v_round_dist, "倒角长度", "round dist", 4030));
    Cpar7 d;
    // The round distance is recorded before the two round angles.
    notch_command(*this, d, values, {}, run([&e] { e.part_v_notch(1); }), 0, [&e](const std::vector<int>&) {
        return Rows{{4009, e.m_notch_max_len},   {4010, e.m_notch_min_len},   {4011, e.m_notch_max_angle},
                    {4012, e.m_notch_min_angle}, {4030, e.m_v_round_dist},    {4020, e.m_round_max_angle},
                    {4021, e.m_round_min_angle}, {1034, 0.0}};
    });
}

namespace {
int break_i_command(CvornDoc& doc, int head, int code) {
    Cengine& e = eng();
    Cpar3 d;
    return notch_command(doc, d,
                         {max_len(), min_len(), raw_field(&e.m_i_notch_angle_err, "I剪口允许角度误差", "angle err", 4047)},
                         {}, run([&e, head] { e.break_i_notch(head); }), 0, [&e, code](const std::vector<int>&) {
                             return Rows{{4047, e.m_i_notch_angle_err}, {code, 0.0}};
                         });
}
}  // namespace

void CvornDoc::OnBreakITail() { break_i_command(*this, 0, 1091); }
void CvornDoc::OnBreakIHead() { break_i_command(*this, 1, 1092); }

void CvornDoc::OnBreakOutward() {
    Command c;
    c.operation = [](const std::vector<int>&) { eng().break_outward(); };
    c.edit_tag = 610;
    RunCommand(c);
}

void CvornDoc::OnMoveINotch() {
    Cengine& e = eng();
    // Typed for this run only; without the prompt the notches move by the overcut distance,
    // as a replayed row of this command does.
    double dist = e.m_overcut_dist;
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&dist, "挪动距离", "move dist"))};
    c.checks = {member_box(&e.m_overcut_only_sel, "只处理选中的", "only sel", -1)};
    c.operation = [&e, &dist](const std::vector<int>& k) { e.move_i_notch(dist, k[0]); };
    c.edit_tag = 610;
    c.code = 1093;
    RunCommand(c);
}

void CvornDoc::OnSeparateTailINotch() {
    if (break_i_command(*this, 0, 1091) == 0) eng().m_part_tail_i_notch = 1;
}

void CvornDoc::OnSelectINotch() {
    Cpar2 d;
    notch_command(*this, d, l2(), {}, run([] { eng().select_i_notches(); }), 2035, nullptr, false, 310);
}

// Its parameter rows go in before the selection.
void CvornDoc::OnSelectTNotch() {
    Cpar2 d;
    notch_command(*this, d, l2(), {}, run([this] {
                      if (eng().m_flow_recording)
                          for (const Record& r : value_rows(l2())) RecordOperation(r.code, r.value, 1);
                      eng().select_t_notches();
                  }),
                  0, [](const std::vector<int>&) { return Rows{{2036, 0.0}}; }, false, 310);
}

void CvornDoc::OnSelectVNotch() {
    Cpar4 d;
    notch_command(*this, d, l4(), {}, run([] { eng().select_v_notches(); }), 2037, nullptr, false, 310);
}
