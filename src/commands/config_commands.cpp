// The full options dialog's commands: Optimize > config, the panels' Config buttons, and what
// the dialog's buttons do to the engine while it is open (the optimize commands its boxes run,
// the pen order, "no optimize", the zone gap, the special-mode help).
#include <cmath>

#include "commands/params.h"
#include "commands/sort_dialogs.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "commands/config_dlg.h"
#include "commands/options_apply.h"
#include "settings/quick_options.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::op;

// Both help texts list the same numbers; a new special mode needs its entry in each, since the
// message is given the pair.
const char kSpecialHelpEn[] =
    "special mode numbers:\n"
    "1 keep the touch screen log in the customer's format\n2 hand over to an external printer\n"
    "3 allow saving, plt scale, sending one page, opening several copies, drag move\n"
    "4 show the cut track by itself after a send\n5 close to axis moves to Y+\n"
    "6 the last page's paging distance counts closed lines only\n"
    "7 show the distance from the selection to the work area's edges\n"
    "8 STS_clicksort click sorting, the line clicked becomes SP1\n9 saved PLT has two decimals\n"
    "10 a JSON file's size is in \"Name\", not in \"Size\"\n"
    "11 DXF texts are read at half size\n12 allow page mark way 2 (a mark repeated on each single copy)\n"
    "13 allow sending to the wex program on this computer, 127.0.0.1\n"
    "14 splitting an I notch into V notches needs the I notch within 30 degrees of square to the edge\n"
    "15 open files with Y reversed (mirrored along X)\n16 open files with X reversed (mirrored along Y)\n"
    "17 the cutting bed's joined I notch: a V notch of width 0\n18 label machine on the network: the TCP service on "
    "port 8100\n19 hand over to an external projector program\n20 punching machine\n"
    "21 rectangles drawn by size include the compensation\n10075 what belongs to controller customer number 75";
const char kSpecialHelp[] =
    "特殊处理编号:\n"
    "1 按客户格式保存触摸屏日志\n2 交给外部喷墨机\n3 允许保存,plt比例,单页发送,打开多份,拖动移动\n"
    "4 发送后自动显示切割轨迹\n5 贴近坐标轴移到Y+\n6 最后一页的分页距离只算闭合线\n7 显示选中图形到工作区边的距离\n"
    "8 STS_clicksort 点击排序,点中的线条改为SP1\n9 保存的PLT带两位小数\n10 JSON文件的尺寸在\"Name\"里而不在\"Size\"里\n"
    "11 DXF读入的文字尺寸减半\n12 允许分页标记方式2(单张复制重复标记)\n13 允许发送到本机127.0.0.1的wex程序\n"
    "14 I刀口分成V刀口要求I刀口与边的垂直误差在30度以内\n15 打开文件时Y反向(沿X镜像)\n16 打开文件时X反向(沿Y镜像)\n"
    "17 裁床的连接I刀口:宽度为0的V刀口\n18 标签机联网:端口8100的TCP服务\n19 交给外部投影程序\n20 冲孔机\n"
    "21 按尺寸画的矩形包含补偿\n10075 与控制器客户号75相关的功能";
}  // namespace

void CvornDoc::bind_config_commands() { m_commands[32815] = &CvornDoc::OnOptimizeConfig; }

void CvornDoc::OnOptimizeConfig() {
    RunConfigDialog();
    if (op()) op()->focus_view();
}

int CvornDoc::OpenConfig(int choice) {
    // The industry selection comes first unless it was switched off there. Its outcome is not
    // looked at: the options dialog opens after a Cancel as well, and after a layout change that
    // asked for a restart.
    if (theEngine.m_industry_no_auto_show == 0) OnSelectIndustry();
    if (choice == 1) RunQuickConfigDialog();
    else RunConfigDialog();
    if (op()) op()->focus_view();
    return 0;
}

int CvornDoc::RunConfigDialog() {
    Cengine& e = theEngine;
    // The old options have to be taken before the dialog opens, because its actions write to the
    // engine while it is still showing. Taken later, they would already hold those changes and the
    // comparison after OK would miss them.
    const vorn::OptionsBefore before = vorn::remember_options(e);
    CconfigDlg d;
    d.copy_in(e);
    // The callback holds this document by pointer and runs while ask_config is still busy, so both
    // the document and d are alive whenever it is called.
    d.act = [this](CconfigDlg& dlg, CconfigDlg::Action a) { config_action(dlg, a); };
    reset_view_interaction();
    // Leaving without OK applies nothing from the dialog's record, but what config_action has
    // already done to the engine stays done.
    if (!op() || !op()->ask_config(d)) return 0;
    return vorn::apply_full_options(*this, before, d.options());
}

int CvornDoc::RunQuickConfigDialog() {
    Cengine& e = theEngine;
    const vorn::OptionsBefore before = vorn::remember_options(e);
    Cconfig1Dlg d = Cconfig1Dlg::from(e);
    if (!op() || op()->ask_quick_config(d) != 1) return 0;
    return vorn::apply_quick_options(*this, before, d);
}

// The dialog edits its own record d.v, while the commands run here work on the engine and can
// change parameters there. Those values are copied back into d.v afterwards; otherwise OK would
// write the dialog's older numbers over them.
void CvornDoc::config_action(CconfigDlg& d, int action) {
    Cengine& e = theEngine;
    switch (action) {
        case CconfigDlg::kDelLineMid:
            // Unticking a box also arrives here and must not run its command.
            if (!d.v.m_smooth_del_mid) return;
            OnDelLineMid();
            d.v.m_chord_tol = e.m_chord_tol;
            return;
        case CconfigDlg::kForwardCut:
            if (!d.v.m_auto_forward_cut) return;
            OnDoForwardCut();
            d.v.m_overcut_angle = e.m_overcut_angle;
            d.v.m_overcut_dist = e.m_overcut_dist;
            d.v.m_comp_pen_max = e.m_comp_pen_max;
            d.v.m_comp_pen_min = e.m_comp_pen_min;
            return;
        case CconfigDlg::kOvercut:
            if (!d.v.m_auto_do_overcut) return;
            // The case numbers are positions in the dialog's overcut list, so "shorten 1" at 4
            // shares the command of "reverse cut 1", and "shorten 2" at 3 that of "reverse cut 2".
            // Another number leaves before the values are copied back.
            switch (d.v.m_auto_overcut_mode) {
                case 0: OnStraight(); break;
                case 1: case 4: OnReverseCut(); break;
                case 2: case 3: OnReverseCut2(); break;
                default: return;
            }
            d.v.m_up_angle = e.m_up_angle;
            d.v.m_overcut_dist = e.m_overcut_dist;
            return;
        case CconfigDlg::kDelZShape:
            if (d.del_z_shape) OnDelZShape();
            return;
        case CconfigDlg::kDelSharp:
            if (d.del_sharp) OnDelSharpCorner();
            return;
        case CconfigDlg::kSpOrder: {
            CsporderDlg sp;
            sp.DoModal();
            return;
        }
        case CconfigDlg::kNoOptimize:
            d.no_optimize();
            // Steps the file never holds stop at once; the dialog's own boxes wait for OK.
            e.m_del_z_shape = e.m_del_sharp_corner = e.m_sharp_groove = e.m_after_open_curve_points = 0;
            e.m_part_tail_i_notch = e.m_same_circle_to_sp7 = e.m_cross_to_circle = e.m_reduce_sp7_mark = 0;
            e.m_select_nc_hole = e.m_select_nc_text = 0;
            // These are cleared in the engine itself, so they stay off even when the dialog is
            // then cancelled.
            e.m_text_behind = e.m_text_behind_corner = e.m_text_center = e.m_text_piece_size = 0;
            return;
        case CconfigDlg::kSortChosen: {
            // 6 to 9 are the four zone sortings of the dialog's list; the other entries use no
            // zone gap and ask nothing.
            if (d.v.m_sort_prior < 6 || d.v.m_sort_prior > 9 || !e.m_param_prompt) return;
            Cpar1 p;
            p.value_captions[0] = e.m_language < 2 ? "分区域(分块)排序的错位距离" : "zone gap";
            p.values[0] = e.m_zone_gap;
            if (p.DoModal() != IDOK || p.values[0] == e.m_zone_gap) return;
            // The sign is dropped, so -12 is stored as 12. The gap has no control in the dialog's
            // table, which is why it goes to the engine and the file right here and does not wait
            // for OK.
            e.m_zone_gap = std::fabs(p.values[0]);
            d.v.m_zone_gap = e.m_zone_gap;
            e.save_params(0);
            return;
        }
        case CconfigDlg::kBeamsChosen:
            // The list has already put its new number into the record; this call adjusts the rest
            // of the record to that layout.
            d.choose_beams(d.v.m_beams);
            return;
        case CconfigDlg::kCustomHelp:
            e.message(kSpecialHelpEn, kSpecialHelp);
            return;
        default:
            return;
    }
}
