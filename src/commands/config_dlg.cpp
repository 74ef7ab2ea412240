// The full options dialog's table of controls, its value texts and ranges, and the changes its
// "no optimize" button and head-layout list make; the form is in ui/config_form.cpp and the
// driver that applies the values after OK in the commands.
#include "commands/config_dlg.h"

#include <cmath>
#include <cstring>

#include "commands/sort_dialogs.h"
#include "engine/engine.h"
#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/number_text.h"
#include "platform/text.h"

namespace {

using Dlg = CconfigDlg;
using DlgField = CconfigDlg::Field;
using Kind = CconfigDlg::Kind;
using Tab = CconfigDlg::Tab;
using IntAt = int* (*)(Dlg&);
using DblAt = double* (*)(Dlg&);

// These make the accessors of the table: functions that find a member of the record in whichever
// dialog they are handed. The unary plus turns the lambda into a plain function pointer, and its
// int* or double* result decides which overload of num is taken. Nothing can be captured, so an
// index such as the 1 in I(m_color_key[1]) must be a constant.
#define I(m) +[](Dlg& c) -> int* { return &c.v.m; }
#define D(m) +[](Dlg& c) -> double* { return &c.v.m; }

// The lists of the dialog; the sorting lists are the sort dialog's own.
enum DialogList {
    // The values index the table in fixed_items, which is sized by the last one, so a new list
    // goes before kNearConsider. kSendOrder, kNearStart, kInnerSort, kNearJudge and kNearConsider
    // stay empty there, because items() takes them from the sort dialog.
    kSendBinary, kBeams, kBeam2Mode, kFeedBeam, kAvoidBeam, kSendOrder, kPrintType, kUnit, kLanguage, kUiScale,
    kInstance, kPageMark, kPens, kPenMap, kTextMode, kEncoding, kArcMode, kFinishColor, kOffsetKind, kNearStart,
    kChangeStart, kChangeStart2, kOvercutMode, kInnerSort, kDelOverlap, kRotate, kIndustryProcess, kSortPrior,
    kNearJudge, kNearConsider,
};

// The two languages run in parallel: the same position must mean the same choice in both, since
// the position is what the record stores.
struct Items {
    std::vector<std::string> zh, en;
};

const Items& fixed_items(int list) {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid. Entries may be reworded freely, but reordering them changes what an already stored
    // number means.
    static const std::vector<Items> all = [] {
        std::vector<Items> t(kNearConsider + 1);
        t[kSendBinary] = {{"字符串发送", "二进制发送"}, {"send string", "send binary"}};
        t[kBeams] = {{"单头", "双头单横梁", "双横梁", "双横梁四头", "2*2横梁"},
                     {"one head", "two head one beam", "two beam", "two beam four head", "2*2 beam"}};
        t[kBeam2Mode] = {{"按比例分给横梁2", "分给近的横梁", "SP1给横梁2", "SP1+比例给横梁2", "全部给横梁2"},
                         {"percent to beam2", "to near beam", "SP1 to beam2", "SP1+percent to 2", "all to beam2"}};
        t[kFeedBeam] = {{"横梁1拖料", "横梁2拖料"}, {"1 drag", "2 drag"}};
        t[kAvoidBeam] = {{"横梁1避让", "横梁2避让"}, {"1 avoid", "2 avoid"}};
        t[kPrintType] = {{"打印 0", "打印 1", "打印 2", "打印 3"}, {"print 0", "print 1", "print 2", "print 3"}};
        t[kUnit] = {{"毫米", "英寸"}, {"mm", "inch"}};
        // Positions 0 and 1 are the Chinese captions and 2 and up the English ones; the tests
        // "language > 1" and "language <= 1" further down depend on this order.
        t[kLanguage] = {{"中文+英文", "中文", "English", "lang.ini"}, {"Chinese+en", "Chinese", "English", "lang.ini"}};
        // "auto" sits at position 2, between 125% and 150%, so the stored number does not grow
        // evenly with the size and must not be used to work one out.
        t[kUiScale] = {{"100%", "125%", "自动", "150%", "175%", "200%", "225%", "250%", "300%"},
                       {"100%", "125%", "auto", "150%", "175%", "200%", "225%", "250%", "300%"}};
        t[kInstance] = {{"只运行第一个", "允许运行多个", "只保留最后一个"},
                        {"only first one", "multi soft", "only last one"}};
        t[kPageMark] = {{"不打分页标记", "卷料标记", "单张复制标记"}, {"no mark page", "roll mark", "paper copy mark"}};
        // The entries run from SP0 to SP9 so that the position is the pen number itself and needs
        // no conversion.
        for (int k = 0; k <= 9; ++k) {
            t[kPens].zh.push_back("SP" + std::to_string(k));
            t[kPens].en.push_back("SP" + std::to_string(k));
        }
        t[kPenMap] = {{"原来的笔号", "SP1-->SP4", "全部-->SP4", "SP8-->SP0", "SP1-->SP6", "全部-->SP6", "全部-->SP1",
                       "SP1-->SP0", "SP1-->SP2", "全部-->SP2", "全部-->SP5"},
                      {"original SP", "SP1-->SP4", "all-->SP4", "SP8-->SP0", "SP1-->SP6", "all-->SP6", "all-->SP1",
                       "SP1-->SP0", "SP1-->SP2", "all-->SP2", "all-->SP5"}};
        t[kTextMode] = {{"文字转成线条", "忽略文字", "文字保留为字符串"}, {"text to lines", "ignore text", "text to string"}};
        t[kEncoding] = {{"ANSI", "UTF-8"}, {"ANSI", "UTF-8"}};
        t[kArcMode] = {{"折线", "圆弧"}, {"polyline", "arc"}};
        t[kFinishColor] = {{"本身颜色"}, {"self"}};
        // "self" already fills position 0, so the pens start at 1 and SPk again lands at position
        // k.
        for (int k = 1; k <= 8; ++k) {
            t[kFinishColor].zh.push_back("SP" + std::to_string(k));
            t[kFinishColor].en.push_back("SP" + std::to_string(k));
        }
        // Position 0 means "do nothing" here, as it does in the overlap, rotation, special
        // processing and sorting lists. no_optimize() depends on that, because it switches these
        // lists off by storing 0.
        t[kOffsetKind] = {{"不偏移", "向左偏移", "向右偏移", "向外偏移1", "向外偏移2", "向内偏移1", "向内偏移2"},
                          {"no offset", "offset left", "offset right", "offset out 1", "offset out 2", "offset in 1",
                           "offset in 2"}};
        t[kChangeStart] = {{"长边中点", "长边起点", "长边终点", "长边中点2", "尖角"},
                           {"long mid", "long start", "long end", "long mid2", "sharp"}};
        // The first four entries match the shorter list above, but "sharp" is 4 there and 12 here,
        // so a number from one list cannot be handed to the other.
        t[kChangeStart2] = {{"长边中点", "长边起点", "长边终点", "长边中点2", "左下", "右下", "右上", "左上", "左边",
                             "下边", "右边", "上边", "尖角"},
                            {"long mid", "long start", "long end", "long mid2", "left down", "right down", "right up",
                             "left up", "left", "down", "right", "up", "sharp"}};
        // config_action switches on these positions to pick the command it runs, so a change of
        // order here needs the same change there.
        t[kOvercutMode] = {{"直切", "反切1", "反切2", "缩短2", "缩短1"},
                           {"straight", "reverse cut 1", "reverse cut 2", "shorten 2", "shorten 1"}};
        t[kDelOverlap] = {{"不删除重叠线", "删除重叠线", "共线+删除重叠线", "删除重叠线+共线", "删除重叠线+共线+删除重叠线"},
                          {"no del overlap line", "del overlap", "colline+del overlap", "del overlap+colline",
                           "del overlap+colline+del overlap"}};
        t[kRotate] = {{"不旋转", "XY互换 -90", "YX互换 90"}, {"no rotate", "exchange XY -90", "exchange YX 90"}};
        t[kIndustryProcess] = {{"无", "X镜像", "Y镜像", "横竖处理", "收缩短的闭合线", "横竖处理2"},
                               {"null", "mirror X", "mirror Y", "vertical horizontal", "shrink short closed",
                                "vertical horizontal 2"}};
        // The zone sortings must stay at 6 to 9: config_action asks for the zone gap on exactly
        // these numbers.
        t[kSortPrior] = {{"不排序", "左边优先", "右边优先", "下边优先", "原点优先", "上边优先", "分区下边优先 Z型",
                          "分区左边优先 Z型", "分区下边优先 S型", "分区左边优先 S型"},
                         {"no prior", "left prior", "right prior", "down prior", "zero prior", "up prior",
                          "zone down prior Z", "zone left prior Z", "zone down prior S", "zone left prior S"}};
        return t;
    }();
    // The number is used as an index without a check, so a list field must carry a value of
    // DialogList.
    return all[list];
}

// Without bounds the field is not ranged: set_text then takes whatever whole number parses, and
// check() passes over it.
DlgField num(const char* n, const char* zh, const char* en, Tab t, IntAt i) {
    DlgField f{n, zh, en, Kind::whole, t};
    f.i = i;
    return f;
}
// Both bounds are allowed values: with 20 to 80000, 20 and 80000 are accepted and 19 is refused.
DlgField num(const char* n, const char* zh, const char* en, Tab t, IntAt i, double lo, double hi) {
    DlgField f = num(n, zh, en, t, i);
    f.ranged = true, f.lo = lo, f.hi = hi;
    return f;
}
// The same name as for whole numbers; the accessor's type alone makes this field a decimal one, so
// changing a member of the record from int to double also changes how its text is read.
DlgField num(const char* n, const char* zh, const char* en, Tab t, DblAt d) {
    DlgField f{n, zh, en, Kind::decimal, t};
    f.d = d;
    return f;
}
DlgField num(const char* n, const char* zh, const char* en, Tab t, DblAt d, double lo, double hi) {
    DlgField f = num(n, zh, en, t, d);
    f.ranged = true, f.lo = lo, f.hi = hi;
    return f;
}
// A whole number the record keeps as a double.
DlgField whole(DlgField f) {
    // The kind changes while the double accessor stays. text() therefore cuts the decimals off for
    // display, and set_text reads an integer and stores it as a double.
    f.kind = Kind::whole;
    return f;
}
// step marks a box that "no optimize" clears, and action names what config_action is to do for the
// box. Without an action the box just sets its number in the record.
DlgField tick(const char* n, const char* zh, const char* en, Tab t, IntAt i, bool step = false,
              Dlg::Action a = Dlg::kNone) {
    DlgField f{n, zh, en, Kind::check, t};
    f.i = i, f.step = step, f.action = a;
    return f;
}
// The last two arguments stand the other way round than in tick: the action comes first here, then
// step. A list that is a step but has no action must therefore pass kNone explicitly.
DlgField choice(const char* n, const char* zh, const char* en, Tab t, IntAt i, int list, Dlg::Action a = Dlg::kNone,
                bool step = false) {
    DlgField f{n, zh, en, Kind::list, t};
    f.i = i, f.list = list, f.action = a, f.step = step;
    return f;
}
// The buttons change the engine at once: the pen order, and "no optimize"'s text switches and
// unstored steps.
DlgField button(const char* n, const char* zh, const char* en, Tab t, Dlg::Action a) {
    // A button has no accessor, so text() gives an empty string for it and no_optimize() passes it
    // by.
    DlgField f{n, zh, en, Kind::button, t};
    f.action = a;
    f.back = Dlg::Back::at_once;
    return f;
}
// A value the driver takes back by a rule of its own.
DlgField own_rule(DlgField f) {
    // The mark makes copy_back leave the engine's value alone; the new one has to be taken from
    // the options by the code that applies them.
    f.back = Dlg::Back::own_rule;
    return f;
}

constexpr Tab M = Dlg::kMachine, P = Dlg::kMonitorPaging, V = Dlg::kImportView, E = Dlg::kEditing,
              S1 = Dlg::kSteps1, S2 = Dlg::kSteps2;

// The controls of each tab, in the order the form shows them.
void add_machine_tab(std::vector<DlgField>& t) {
    // The first argument of each row is the key for field() and attach_own_values, so it has to be
    // unique across all six tabs, not just within its own. The list choices store their position,
    // while the number boxes with two figures at the end have bounds.
    const std::vector<DlgField> rows = {
        num("work_x", "工作区 workrect X", "workrect X", M, I(m_work_x), 20, 80000),
        num("work_y", "工作区 workrect Y", "workrect Y", M, I(m_work_y), 20, 8000),
        num("machine_ip2", "机器IP machine IP: 192.168.", "machine IP: 192.168.", M, I(m_machine_ip[2]), 0, 254),
        num("machine_ip3", "机器IP第4位 IP .", "IP .", M, I(m_machine_ip[3]), 2, 253),
        num("port", "端口 port", "port", M, I(m_port), 1025, 9999),
        choice("send_binary", "发送方式 send", "send", M, I(m_send_binary), kSendBinary),
        choice("beams", "机头布局 head layout", "head layout", M, I(m_beams), kBeams, Dlg::kBeamsChosen),
        num("head_distance", "安全距离 safe dist X", "safe dist X", M, D(m_head_distance), 100, 2600),
        num("head_distance_y", "安全距离 safe dist Y", "safe dist Y", M, D(m_head_distance_y), 100, 2600),
        whole(num("beam2_percent", "横梁2比例 beam2 %", "beam2 %", M, D(m_beam2_percent), 5, 95)),
        whole(num("beam3_percent", "横梁3比例 beam3 %", "beam3 %", M, D(m_beam3_percent))),
        choice("beam2_mode", "横梁2分配 beam2", "beam2", M, I(m_beam2_mode), kBeam2Mode),
        choice("feed_beam", "拖料横梁 drag", "drag", M, I(m_feed_beam), kFeedBeam),
        choice("avoid_beam", "避让横梁 avoid", "avoid", M, I(m_avoid_beam), kAvoidBeam),
        // A changed send order ends the page display first.
        own_rule(choice("send_order", "发送顺序 send order", "send order", M, I(m_inner_number_mode), kSendOrder)),
        button("sp_order", "自定义笔号顺序 >>", ">>", M, Dlg::kSpOrder),
        num("no_send_sp", "不发送的笔号 no send sp", "no send sp", M, I(m_no_send_sp)),
        choice("print_type", "打印方式 print", "print", M, I(m_print_type), kPrintType),
        choice("display_unit", "单位 unit", "unit", M, I(m_display_unit), kUnit),
        choice("language", "语言 language", "language", M, I(m_language), kLanguage),
        choice("ui_scale", "界面大小 interface scale", "interface scale", M, I(m_ui_scale_setting), kUiScale),
        choice("instance_mode", "运行实例 instance", "instance", M, I(m_instance_mode), kInstance),
        num("special_mode", "特殊处理 custom", "custom", M, I(m_special_mode)),
    };
    t.insert(t.end(), rows.begin(), rows.end());
}

void add_monitor_paging_tab(std::vector<DlgField>& t) {
    // The row for the folder has no accessor yet; attach_own_values supplies it. Two boxes here,
    // "del_monitor" and "auto_send", are marked as steps, so "no optimize" on the last tab clears
    // them too, while the other monitoring and paging boxes keep their state.
    const std::vector<DlgField> rows = {
        // Cut to what the engine holds; a change is read only at start-up and asks for a restart.
        own_rule(DlgField{"monitor_dir", "监控目录 monitor dir", "monitor dir", Kind::text, P}),
        tick("monitor_plt", "监控plt monitor plt", "monitor plt", P, I(m_monitor_plt)),
        tick("monitor_dxf", "监控dxf monitor dxf", "monitor dxf", P, I(m_monitor_dxf)),
        tick("monitor_hpg", "监控hpg monitor hpg", "monitor hpg", P, I(m_monitor_hpg)),
        tick("del_monitor", "删除监控文件 del monitor", "del monitor", P, I(m_del_monitor), true),
        tick("auto_optimize", "打开后自动优化 auto optimize after open", "auto optimize after open", P,
             I(m_auto_optimize)),
        tick("exe_flow", "执行流程代替自动优化 exe flow replace auto optimize", "exe flow replace auto optimize", P,
             I(m_exe_flow)),
        tick("auto_send", "自动发送到机器 send to machine", "send to machine", P, I(m_auto_send), true),
        tick("auto_save_after_send", "发送后自动保存 auto save after send", "auto save after send", P,
             I(m_auto_save_after_send)),
        tick("send_to_wex", "发送到wex send to wex", "send to wex", P, I(m_ask_on_exit)),
        tick("paging", "分页 open page", "open page", P, I(m_paging_on)),
        tick("send_one_page", "单页发送 send one", "send one", P, I(m_one_page_send)),
        tick("page_along_y", "Y向分页 Y page", "Y page", P, I(m_page_along_y)),
        num("page_length", "分页长度 dist", "dist", P, D(m_page_len_setting)),
        num("last_page_comp", "分页补偿 page add", "page add", P, D(m_last_feed_extra), -5000, 5000),
        num("last_page_len", "最后一页长度 lastpage dist", "lastpage dist", P, D(m_last_feed_fixed)),
        choice("page_mark_mode", "分页标记 page marks", "page marks", P, I(m_mark_mode), kPageMark),
    };
    t.insert(t.end(), rows.begin(), rows.end());
}

// The DXF colour table's pairs (colour 1 to 8 and its pen) come first, then the other controls.
void add_import_view_tab(std::vector<DlgField>& t) {
    // Position 0 is left empty in the caption and name arrays so that position k belongs to colour
    // k and the loop below can use one index for all of them.
    static const char* const kColorZh[] = {"", "dxf颜色1 dxf color sp", "dxf颜色2", "dxf颜色3", "dxf颜色4",
                                           "dxf颜色5", "dxf颜色6", "dxf颜色7", "dxf颜色8"};
    static const char* const kColorEn[] = {"", "dxf color sp 1", "color 2", "color 3", "color 4",
                                           "color 5", "color 6", "color 7", "color 8"};
    static const char* const kColorNames[] = {"", "dxf_colors1", "dxf_colors2", "dxf_colors3", "dxf_colors4",
                                              "dxf_colors5", "dxf_colors6", "dxf_colors7", "dxf_colors8"};
    static const char* const kPenNames[] = {"dxf_color_sp0", "dxf_color_sp1", "dxf_color_sp2", "dxf_color_sp3",
                                            "dxf_color_sp4", "dxf_color_sp5", "dxf_color_sp6", "dxf_color_sp7",
                                            "dxf_color_sp8"};
    // The accessors are written out one by one because they capture nothing: a lambda could not
    // carry the loop's k into the record's array.
    static const IntAt kColor[] = {nullptr, I(m_color_key[1]), I(m_color_key[2]), I(m_color_key[3]),
                                   I(m_color_key[4]), I(m_color_key[5]), I(m_color_key[6]), I(m_color_key[7]),
                                   I(m_color_key[8])};
    static const IntAt kPen[] = {I(m_color_pen[0]), I(m_color_pen[1]), I(m_color_pen[2]), I(m_color_pen[3]),
                                 I(m_color_pen[4]), I(m_color_pen[5]), I(m_color_pen[6]), I(m_color_pen[7]),
                                 I(m_color_pen[8])};
    // Each colour adds its number box and then its pen list, so the two stay neighbours in the
    // table's order. Pen 0 is not part of the loop: it belongs to the "other" box and follows that
    // box in the rows below.
    for (int k = 1; k <= 8; ++k) {
        t.push_back(num(kColorNames[k], kColorZh[k], kColorEn[k], V, kColor[k]));
        t.push_back(choice(kPenNames[k], "-->", "-->", V, kPen[k], kPens));
    }
    // A row's name and the member it edits need not be alike: "dxf_rate" edits m_arc_radius_factor
    // and "finish_color" edits m_sel_color_index. When tracing a value, follow the accessor.
    const std::vector<DlgField> rows = {
        tick("dxf_map_other", "其它颜色 other", "other", V, I(m_other_colors_one_pen)),
        choice("dxf_color_sp0", "-->", "-->", V, I(m_color_pen[0]), kPens),
        num("dxf_rate", "dxf比例 dxf rate", "dxf rate", V, D(m_arc_radius_factor)),
        num("plt_rate", "plt比例 plt rate", "plt rate", V, D(m_plt_rate), 0.01, 100),
        choice("import_pen_map", "导入笔号转换 import SP", "import SP", V, I(m_import_pen_map), kPenMap),
        choice("import_text_mode", "导入的文字 imported text", "imported text", V, I(m_import_text_mode), kTextMode),
        choice("import_encoding", "文字编码 encoding", "encoding", V, I(m_import_encoding), kEncoding),
        choice("arc_mode", "圆弧方式 arc mode", "arc mode", V, I(m_arc_mode), kArcMode),
        choice("finish_color", "完成颜色 finish color", "finish color", V, I(m_sel_color_index), kFinishColor),
        num("move_step", "移动步长 move step", "move step", V, D(m_move_step), 0.01, 5000),
        num("rotate_step", "旋转步长 rotate step", "rotate step", V, D(m_rotate_step), 0, 360),
        num("zoom_scale", "缩放比例 zoom scale", "zoom scale", V, D(m_zoom_scale), 0.01, 100),
    };
    t.insert(t.end(), rows.begin(), rows.end());
}

void add_editing_tab(std::vector<DlgField>& t) {
    // Some of these numbers are also refreshed while the dialog is open: after its commands
    // config_action copies the chord tolerance ("delete_point_error"), the overcut angle and
    // distance, the up angle and the two pen limits of the forward cut back into the record.
    // "offset_kind" is the one step on this tab, so "no optimize" resets it and leaves its pens
    // and distances as they are.
    const std::vector<DlgField> rows = {
        num("mill_radius", "铣刀半径 mill rad", "mill rad", E, D(m_offset_in_out), 0, 50),
        num("oblique", "倾斜 oblique", "oblique", E, D(m_incline_oblique), -0.1, 0.1),
        num("near_dist", "临近距离 near dist", "near dist", E, D(m_near_dist), 0.01, 2),
        num("delete_point_error", "删点误差 del point err", "del point err", E, D(m_chord_tol)),
        num("origin_x", "原点 origin X", "origin X", E, D(m_origin_x)),
        num("origin_y", "原点 origin Y", "origin Y", E, D(m_origin_y)),
        num("notch_max_len", "刀口长度 cuteye dist", "cuteye dist", E, D(m_notch_max_len)),
        num("notch_min_len", "最小刀口长度 min cuteye dist", "min cuteye dist", E, D(m_notch_min_len), 0, 50),
        num("notch_max_angle", "刀口角度 cuteye angle", "cuteye angle", E, D(m_notch_max_angle)),
        num("notch_min_angle", "最小刀口角度 min cuteye ang", "min cuteye ang", E, D(m_notch_min_angle), 0, 175),
        num("i_notch_sp", "I刀口笔号 I notch SP", "I notch SP", E, I(m_i_notch_sp), 0, 9),
        num("up_angle", "抬刀角度 up angle", "up angle", E, D(m_up_angle), 3, 181),
        num("overcut_dist", "过切距离 overcut dist", "overcut dist", E, D(m_overcut_dist), -30, 20),
        num("overcut_angle", "最大角度 max ang", "max ang", E, D(m_overcut_angle)),
        num("forward_cut_min_sp", "笔号 <SP<", "<SP<", E, I(m_comp_pen_min)),
        num("forward_cut_max_sp", "笔号上限 <SP<", "<SP<", E, I(m_comp_pen_max)),
        num("sort_weight", "排序权重 order weight", "order weight", E, D(m_sort_weight), 1, 1000),
        num("order_ignore_sp", "排序忽略笔号 order ignore", "order ignore", E, I(m_mark_pen), 0, 10),
        num("overlap_dist", "重叠距离 overlap dist", "overlap dist", E, D(m_overlap_dist)),
        num("min_overlap", "最小重叠 min overlap", "min overlap", E, D(m_overlap_min_len), 0.1, 1000),
        num("max_round_angle", "最大倒圆角度 max round ang", "max round ang", E, D(m_round_max_angle), 10, 181),
        num("min_round_angle", "最小倒圆角度 min round ang", "min round ang", E, D(m_round_min_angle)),
        num("smooth_min_error", "光滑最小误差 smooth min err", "smooth min err", E, D(m_min_smooth_error), 0.001, 2),
        num("smooth_max_error", "光滑最大误差 smooth max err", "smooth max err", E, D(m_smooth_error)),
        num("smooth_max_angle", "光滑最大角度 smooth max ang", "smooth max ang", E, D(m_smooth_max_angle)),
        num("smooth_min_angle", "光滑最小角度 smooth min ang", "smooth min ang", E, D(m_smooth_min_angle)),
        choice("offset_kind", "按笔号偏移 offset by SP", "offset by SP", E, I(m_pen_offset_type), kOffsetKind,
               Dlg::kNone, true),
        num("offset_pen1", "偏移笔号1 SP", "SP 1", E, I(m_pen_offset_sp[0])),
        num("offset_pen_dist1", "偏移距离1 dist", "dist 1", E, D(m_pen_offset_dist[0]), 0, 2000),
        num("offset_pen2", "偏移笔号2 SP", "SP 2", E, I(m_pen_offset_sp[1])),
        num("offset_pen_dist2", "偏移距离2 dist", "dist 2", E, D(m_pen_offset_dist[1])),
        num("offset_pen3", "偏移笔号3 SP", "SP 3", E, I(m_pen_offset_sp[2])),
        num("offset_pen_dist3", "偏移距离3 dist", "dist 3", E, D(m_pen_offset_dist[2])),
    };
    t.insert(t.end(), rows.begin(), rows.end());
}

void add_steps1_tab(std::vector<DlgField>& t) {
    // The boxes are steps, but the numbers and lists beside them are not. "No optimize" clears
    // "auto_break_long", for instance, and keeps "break_long_len", so ticking the box again brings
    // back the former length. Three boxes also run their command when ticked: the line mid points,
    // the forward cut and the overcut.
    const std::vector<DlgField> rows = {
        tick("auto_del_repeat", "删除重复线 del repeat pline", "del repeat pline", S1, I(m_auto_del_repeat), true),
        tick("auto_del_near", "删除临近点 del near points", "del near points", S1, I(m_auto_del_near), true),
        tick("auto_del_line_mid", "删除直线中间点 del line mid points", "del line mid points", S1, I(m_smooth_del_mid),
             true, Dlg::kDelLineMid),
        tick("auto_del_isolate", "删除孤立点 del isolate", "del isolate", S1, I(m_auto_del_isolate), true),
        tick("auto_merge_near", "合并临近线 merge near", "merge near", S1, I(m_auto_merge_near), true),
        num("merge_angle", "合并角度 merge angle", "merge angle", S1, D(m_merge_angle), 0, 181),
        tick("auto_merge_linked", "合并相连线 merge linked", "merge linked", S1, I(m_auto_merge_linked), true),
        tick("auto_make_piece", "自动取片 make piece", "make piece", S1, I(m_auto_make_piece), true),
        tick("auto_near_prior", "近的优先 near prior", "near prior", S1, I(m_auto_near_prior), true),
        choice("near_prior_start", "判断点 start", "start", S1, I(m_near_prior_start), kNearStart),
        tick("auto_close_to_axis", "贴近坐标轴 close to axis", "close to axis", S1, I(m_close_to_axis), true),
        tick("auto_anticlockwise", "逆时针 anticlockwise", "anticlockwise", S1, I(m_auto_anticlockwise), true),
        tick("auto_clockwise", "顺时针 clockwise", "clockwise", S1, I(m_auto_clockwise), true),
        tick("auto_break_long", "打断长线 break long", "break long", S1, I(m_auto_break_long), true),
        num("break_long_len", "打断长度 break len", "break len", S1, D(m_break_long_len), 0, 5000),
        tick("auto_break_at_workrect", "在工作区边打断 break at workrect", "break at workrect", S1,
             I(m_auto_break_at_workrect), true),
        tick("auto_insert_mid", "插入中间点 insert mid points", "insert mid points", S1, I(m_auto_insert_mid), true),
        tick("auto_change_start", "改变起点 change start", "change start", S1, I(m_auto_change_start), true),
        choice("change_start_mode", "起点方式 start mode", "start mode", S1, I(m_change_start_mode), kChangeStart),
        tick("auto_change_start2", "改变起点2 change start", "change start 2", S1, I(m_auto_change_start2), true),
        choice("change_start_mode2", "起点方式2 start mode", "start mode 2", S1, I(m_change_start_mode2),
               kChangeStart2),
        tick("auto_forward_cut", "顺切 do forward cut", "do forward cut", S1, I(m_auto_forward_cut), true,
             Dlg::kForwardCut),
        tick("auto_do_overcut", "过切 do overcut", "do overcut", S1, I(m_auto_do_overcut), true, Dlg::kOvercut),
        choice("auto_overcut_mode", "过切方式 overcut kind", "overcut kind", S1, I(m_auto_overcut_mode), kOvercutMode),
        tick("auto_inner_to_sp1", "内线改SP1 inner to SP1", "inner to SP1", S1, I(m_auto_inner_to_sp1), true),
        num("inner_min_dist", "最小长度 min dist", "min dist", S1, D(m_inner_len_min)),
        num("inner_max_dist", "最大长度 max dist", "max dist", S1, D(m_inner_len_max)),
        num("inner_min_sp", "最小笔号 minSP", "minSP", S1, I(m_inner_pen_min)),
        num("inner_max_sp", "最大笔号 maxSP", "maxSP", S1, I(m_inner_pen_max)),
        tick("auto_select_t", "选择T刀口 select T", "select T", S1, I(m_auto_select_t), true),
        tick("auto_select_i", "选择I刀口 select I", "select I", S1, I(m_auto_select_i), true),
        tick("auto_select_v", "选择V刀口 select V", "select V", S1, I(m_auto_select_v), true),
        tick("auto_t_to_i", "T刀口转I T --> I", "T --> I", S1, I(m_auto_t_to_i), true),
        tick("auto_u_to_i", "U刀口转I U --> I", "U --> I", S1, I(m_auto_u_to_i), true),
        tick("auto_v_to_i", "V刀口转I V --> I", "V --> I", S1, I(m_auto_v_to_i), true),
        tick("auto_extend_i", "延长I刀口 extend I", "extend I", S1, I(m_i_notch_extend), true),
        num("i_extend_dist", "延长距离 dist", "extend dist", S1, D(m_i_notch_extend_len)),
    };
    t.insert(t.end(), rows.begin(), rows.end());
}

void add_steps2_tab(std::vector<DlgField>& t) {
    // "del_z_shape" and "del_sharp" are written as bare fields because their switches lie in the
    // dialog itself and not in the record, where I() could reach them; attach_own_values completes
    // both. The lists marked as steps are switched off by their position 0.
    const std::vector<DlgField> rows = {
        tick("auto_t_to_v", "T刀口转V T --> V", "T --> V", S2, I(m_auto_t_to_v), true),
        num("t_to_v_width", "T转V宽 W", "T W", S2, D(m_t_to_v_width)),
        num("t_to_v_height", "T转V高 H", "T H", S2, D(m_t_to_v_height)),
        tick("auto_u_to_v", "U刀口转V U --> V", "U --> V", S2, I(m_auto_u_to_v), true),
        num("u_to_v_width", "U转V宽 W", "U W", S2, D(m_u_to_v_width)),
        num("u_to_v_height", "U转V高 H", "U H", S2, D(m_u_to_v_height)),
        tick("auto_i_to_v", "I刀口转V I --> V", "I --> V", S2, I(m_auto_i_to_v), true),
        num("i_to_v_width", "I转V宽 W", "I W", S2, D(m_i_to_v_width)),
        num("i_to_v_height", "I转V高 H", "I H", S2, D(m_i_to_v_height)),
        tick("auto_v_to_v", "V刀口转V V --> V", "V --> V", S2, I(m_auto_v_to_v), true),
        tick("auto_resize_v", "V刀口改尺寸 resize V", "resize V", S2, I(m_auto_resize_v), true),
        num("v_resize_width", "V宽 W", "V W", S2, D(m_v_resize_width), 0, 35),
        num("v_resize_height", "V高 H", "V H", S2, D(m_v_resize_height), 0.1, 35),
        tick("auto_round_v", "V刀口倒圆 round V", "round V", S2, I(m_auto_round_v), true),
        num("v_round_dist", "倒圆距离 dist", "round V dist", S2, D(m_v_round_dist)),
        tick("auto_round2_sp1", "SP1倒圆2 round2 sp1", "round2 sp1", S2, I(m_auto_round2_sp1), true),
        num("round2_sp1_err", "误差 err", "sp1 err", S2, D(m_round2_sp1_err)),
        num("round2_sp1_max_angle", "最大角度 max ang", "sp1 max ang", S2, D(m_round2_sp1_max_angle)),
        tick("auto_round2_sp4", "SP4倒圆2 round2 sp4", "round2 sp4", S2, I(m_auto_round2_sp4), true),
        num("round2_sp4_err", "误差 err", "sp4 err", S2, D(m_round2_sp4_err)),
        num("round2_sp4_max_angle", "最大角度 max ang", "sp4 max ang", S2, D(m_round2_sp4_max_angle)),
        tick("auto_round1_sp4", "SP4倒圆1 round1 sp4", "round1 sp4", S2, I(m_auto_round1_sp4), true),
        num("round1_sp4_dist", "距离 dist", "round1 dist", S2, D(m_round1_sp4_dist)),
        num("round_dist", "倒圆距离 round dist", "round dist", S2, D(m_round_dist)),
        tick("auto_form_arc", "拟合圆弧 form arc", "form arc", S2, I(m_auto_form_arc), true),
        tick("auto_form_long_line", "拟合长直线 form long line", "form long line", S2, I(m_auto_form_long_line), true),
        num("form_line_min_dist", "最小长度 min dist", "line min dist", S2, D(m_long_line_min)),
        num("form_line_max_angle", "最大角度 max ang", "line max ang", S2, D(m_long_line_angle)),
        tick("auto_del_frame", "删除外框 del frame", "del frame", S2, I(m_auto_del_frame), true),
        num("del_frame_size", "外框尺寸 frame size", "frame size", S2, D(m_outer_frame_min)),
        DlgField{"del_z_shape", "删除Z形 del Z shape", "del Z shape", Kind::check, S2},
        DlgField{"del_sharp", "删除尖角 del sharp", "del sharp", Kind::check, S2},
        tick("auto_insert_smooth", "插入光滑点 insert smooth points", "insert smooth points", S2,
             I(m_auto_insert_smooth), true),
        tick("auto_mean_smooth", "平均光滑 mean smooth", "mean smooth", S2, I(m_auto_mean_smooth), true),
        num("mean_smooth_passes", "次数 times", "times", S2, I(m_smooth_passes)),
        tick("auto_outer_to_sp4", "长外框改SP4 long outer to sp4", "long outer to sp4", S2, I(m_auto_outer_to_sp4),
             true),
        num("long_dist", "长度 dist", "long dist", S2, D(m_long_size)),
        tick("auto_short_to_sp1", "短线改SP1 short to sp1", "short to sp1", S2, I(m_auto_short_to_sp1), true),
        num("short_dist", "长度 dist", "short dist", S2, D(m_short_size)),
        tick("auto_inner_sort", "样片内排序 inner sorting", "inner sorting", S2, I(m_auto_inner_sort), true),
        choice("inner_sort_kind", "内部排序方式 inner kind", "inner kind", S2, I(m_inner_sort_kind), kInnerSort),
        choice("auto_del_overlap", "删除重叠线 overlap", "overlap", S2, I(m_auto_del_overlap), kDelOverlap, Dlg::kNone,
               true),
        choice("auto_rotate", "旋转 rotate", "rotate", S2, I(m_auto_rotate), kRotate, Dlg::kNone, true),
        choice("industry_process", "特殊处理 special", "special", S2, I(m_industry_process), kIndustryProcess,
               Dlg::kNone, true),
        // Copied back; the zone gap its zone sortings prompt for is set at once.
        choice("sort_prior", "排序 sorting", "sorting", S2, I(m_sort_prior), kSortPrior, Dlg::kSortChosen, true),
        choice("near_prior_judge", "判断点 judge", "judge", S2, I(m_near_prior_judge), kNearJudge),
        choice("near_prior_consider", "兼顾 consider", "consider", S2, I(m_near_prior_consider), kNearConsider),
        button("no_optimize", "不优化 no optimize", "no optimize", S2, Dlg::kNoOptimize),
    };
    t.insert(t.end(), rows.begin(), rows.end());
}

// The controls that reach past the record, or whose action is not their kind's.
void attach_own_values(std::vector<DlgField>& t) {
    // Rows are found by their names, so renaming one in a tab means renaming it here as well. A
    // row missed here would stay without its accessor, show an empty text and drop what is typed.
    for (DlgField& f : t) {
        if (!std::strcmp(f.name, "monitor_dir")) f.s = +[](Dlg& c) -> std::string* { return &c.v.m_monitor_path; };
        // The commas join three assignments into the single statement that the if governs; a
        // semicolon between them would let the rest run for every row.
        if (!std::strcmp(f.name, "del_z_shape"))
            f.i = +[](Dlg& c) -> int* { return &c.del_z_shape; }, f.step = true, f.action = Dlg::kDelZShape;
        if (!std::strcmp(f.name, "del_sharp"))
            f.i = +[](Dlg& c) -> int* { return &c.del_sharp; }, f.step = true, f.action = Dlg::kDelSharp;
        // The number box keeps its accessor from the machine tab and just gains the action that
        // shows the list of special modes.
        if (!std::strcmp(f.name, "special_mode")) f.action = Dlg::kCustomHelp;
    }
}

// The tabs are added in the form's order, which is also the order in which check() looks for a bad
// value. The accessors are attached last because that step searches the finished table.
std::vector<DlgField> make_fields() {
    std::vector<DlgField> t;
    add_machine_tab(t);
    add_monitor_paging_tab(t);
    add_import_view_tab(t);
    add_editing_tab(t);
    add_steps1_tab(t);
    add_steps2_tab(t);
    attach_own_values(t);
    return t;
}

#undef I
#undef D

// Numbers as the controls show them: short, and read back to the same value.
std::string number_text(double v) { return vorn::shortest_number(v); }

}  // namespace

const std::vector<CconfigDlg::Field>& CconfigDlg::fields() {
    // The table is built once and never changed afterwards, so pointers to its fields, such as
    // those from field() and check(), stay valid as long as the program runs.
    static const std::vector<DlgField> t = make_fields();
    return t;
}

const CconfigDlg::Field* CconfigDlg::field(const char* name) {
    // Names are compared exactly, including case, and an unknown name gives a null pointer that
    // the caller has to expect.
    for (const DlgField& f : fields())
        if (!std::strcmp(f.name, name)) return &f;
    return nullptr;
}

const char* CconfigDlg::tab_caption(Tab t, int language) {
    // Both arrays are indexed by the Tab value itself, so their order must follow the enum, and a
    // new tab needs a caption in each.
    static const char* const zh[] = {"机器 machine", "监控和分页 monitor, page", "导入和显示 import, view",
                                     "编辑参数 edit", "自动优化1 optimize 1", "自动优化2 optimize 2"};
    static const char* const en[] = {"machine", "monitor, page", "import, view", "edit", "optimize 1", "optimize 2"};
    return language > 1 ? en[t] : zh[t];
}

std::string CconfigDlg::caption(const DlgField& f) const { return language > 1 ? f.en : f.zh; }

std::vector<std::string> CconfigDlg::items(const DlgField& f) const {
    // A field of another kind gets an empty list, since its list number means nothing.
    if (f.kind != Kind::list) return {};
    const bool zh = language <= 1;
    // Five lists come from the sort dialog, so both dialogs offer the same entries; every other
    // number is looked up in the fixed table.
    switch (f.list) {
        case kSendOrder: return sort_lists(zh).send_orders;
        case kNearStart: return sort_lists(zh).near_points;
        case kInnerSort: return sort_lists(zh).inner_kinds;
        case kNearJudge: return sort_lists(zh).dir_points;
        case kNearConsider: return sort_lists(zh).considers;
        default: return zh ? fixed_items(f.list).zh : fixed_items(f.list).en;
    }
}

std::string CconfigDlg::text(const DlgField& f) const {
    // The accessors take a changeable dialog because set_text writes through them. Here the value
    // is just read, so the const of this method still holds in effect.
    Dlg& c = const_cast<Dlg&>(*this);
    if (f.s) return *f.s(c);
    // Check boxes and lists come through here too: a ticked box reads "1", and a list reads as its
    // position, not as the entry's words.
    if (f.i) return std::to_string(*f.i(c));
    // A beam percentage stored as 37.8 is shown as 37. The record keeps 37.8 until a text is set
    // for the field.
    if (f.d) return f.kind == Kind::whole ? number_text(std::trunc(*f.d(c))) : number_text(*f.d(c));
    return "";
}

namespace {
std::string range_reason(const DlgField& f, const std::string& caption, int language) {
    const bool zh = language <= 1;
    std::string why = caption + ": ";
    const bool whole = f.kind == Kind::whole;
    // Without bounds there is nothing to quote, so the reason just asks for an integer or a
    // number.
    if (!f.ranged) return why + vorn::own_text(whole ? vorn::Own::enter_integer : vorn::Own::enter_number, language);
    const std::string lo = number_text(f.lo), hi = number_text(f.hi);
    // For a whole field with the bounds 20 and 80000 the English text ends in "Please enter an
    // integer between 20 and 80000."
    if (zh) return why + "请输入一个介于 " + lo + " 和 " + hi + (whole ? " 之间的整数。" : " 之间的数字。");
    return why + "Please enter " + (whole ? "an integer" : "a number") + " between " + lo + " and " + hi + ".";
}
}  // namespace

double CconfigDlg::stored_value(const DlgField& f) const {
    // The field's accessor reaches into v: read it on a copy whose v is the stored record.
    Dlg was = *this;
    // The two boxes outside v keep their present value in this copy. That does no harm, because
    // set_text and check() ask for the stored value of ranged fields only and those boxes have no
    // range.
    was.v = stored;
    return f.i ? *f.i(was) : f.d ? *f.d(was) : 0.0;
}

std::string CconfigDlg::set_text(const DlgField& f, const std::string& typed) {
    // The length is counted in UTF-16 units, not bytes: if cutting to the limit would shorten the
    // text, it is refused whole and the record keeps the previous folder.
    if (f.s) {
        // A longer folder than the engine holds would be cut without a word.
        if (vorn::cut_utf16_units(typed, vorn::kMonitorPathUnits).size() != typed.size())
            return caption(f) + (language > 1 ? ": at most 998 characters." : ": 最多 998 个字符。");
        *f.s(*this) = typed;
        return "";
    }
    double value = 0;
    // Only fields of kind whole are read as integers here. A check box or a list goes through the
    // decimal branch below, where "1" becomes 1.0 and is turned back into 1 when it is stored.
    if (f.kind == Kind::whole) {
        int n = 0;
        if (!vorn::parse_int(typed, &n)) return range_reason(f, caption(f), language);
        value = n;
    } else if (!vorn::parse_double(typed, &value) || !std::isfinite(value)) {
        return range_reason(f, caption(f), language);
    }
    // A value outside the range still passes if it equals the one the dialog was opened with, so
    // an unusual setting does not block the form. If the port was 80 on opening, typing 80 is
    // accepted although the range starts at 1025, while 81 is refused.
    if (f.ranged && (value < f.lo || value > f.hi) && value != stored_value(f))
        return range_reason(f, caption(f), language);
    // The record is written only after every test has passed; a refused text leaves the old value
    // in place. A field without a number accessor accepts the text and stores nothing.
    if (f.i) *f.i(*this) = static_cast<int>(value);
    else if (f.d) *f.d(*this) = value;
    return "";
}

// Checks the record as a whole, which set_text cannot do: config_action and choose_beams write
// into v directly, without passing any range test. It stops at the first bad field in the table's
// order and returns its reason, or an empty string when all is well.
std::string CconfigDlg::check(const DlgField** bad) const {
    Dlg& c = const_cast<Dlg&>(*this);
    for (const DlgField& f : fields()) {
        if (!f.ranged) continue;
        const double value = f.i ? *f.i(c) : f.d ? *f.d(c) : 0.0;
        // The same exception as in set_text applies to a value that was already there on opening.
        // A NaN satisfies neither half of the test and is reported.
        if ((value >= f.lo && value <= f.hi) || value == stored_value(f)) continue;
        // The caller may pass null when it needs the reason alone; otherwise it gets the field,
        // for example to bring its tab to the front. After an empty result the pointer has not
        // been touched.
        if (bad) *bad = &f;
        return range_reason(f, caption(f), language);
    }
    return "";
}

void CconfigDlg::copy_in(const Cengine& e) {
    const vorn::FullOptions o = vorn::full_options_of(e);
    // Both records start out equal. v then follows the user's edits and the actions, while stored
    // has to stay as it is, because the range tests compare against it.
    v = o.s;
    stored = o.s;
    del_z_shape = o.del_z_shape;
    del_sharp = o.del_sharp;
    // Set here once: captions, list entries and reasons keep this language while the dialog is
    // open, even when another one is picked in the language list.
    language = e.m_language;
}

// The counterpart of copy_in: it gathers the edited record and the two switches beside it, and
// leaves the engine untouched.
vorn::FullOptions CconfigDlg::options() const {
    vorn::FullOptions o;
    o.s = v;
    o.del_z_shape = del_z_shape;
    o.del_sharp = del_sharp;
    return o;
}

void CconfigDlg::copy_back(const vorn::FullOptions& v, Cengine& e) {
    // The table's accessors reach into a dialog: copy between two, the second holding the engine's.
    CconfigDlg from, to;
    from.v = v.s;
    from.del_z_shape = v.del_z_shape;
    from.del_sharp = v.del_sharp;
    // The target starts from the engine's current settings, not from the dialog's. Whatever the
    // loop skips, and each setting that has no control, such as the zone gap, therefore goes back
    // unchanged.
    to.v = e;
    to.del_z_shape = e.m_del_z_shape;
    to.del_sharp = e.m_del_sharp_corner;
    for (const DlgField& f : fields()) {
        // Fields with a rule of their own, such as the send order and the monitor folder, and the
        // buttons are left out here.
        if (f.back != Back::copied) continue;
        if (f.i) *f.i(to) = *f.i(from);
        else if (f.d) *f.d(to) = *f.d(from);
        else if (f.s) *f.s(to) = *f.s(from);
    }
    // Assigning through the base reference replaces the settings part alone; the rest of the
    // engine is not touched.
    static_cast<Csettings&>(e) = to.v;
    // These two switches are not part of the settings record, so the assignment above does not
    // carry them.
    e.m_del_z_shape = to.del_z_shape;
    e.m_del_sharp_corner = to.del_sharp;
}

void CconfigDlg::no_optimize() {
    // Clears every integer marked as a step on all the tabs: boxes become unticked and lists go to
    // position 0. Lengths, angles and pens stay, and the engine is not changed by this loop.
    for (const DlgField& f : fields())
        if (f.step && f.i) *f.i(*this) = 0;
}

// This changes the dialog's record alone. In copy_back a member altered here reaches the engine
// only if a control marked as copied stands for it.
void CconfigDlg::choose_beams(int beams) { vorn::choose_head_layout(v, beams); }

int vorn::ScriptedOperator::ask_config(CconfigDlg& d) {
    // The copy is taken before the script answers, so it holds the dialog as it was presented and
    // not as the answer left it.
    configs_shown.push_back(std::make_shared<CconfigDlg>(d));
    return answer_from_script(configs, d);
}
