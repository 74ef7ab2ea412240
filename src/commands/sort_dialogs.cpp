// The sort and SP order dialogs: their lists and captions in both languages, and the copy of
// the pen order table the SP order dialog edits.
#include "commands/sort_dialogs.h"

#include <algorithm>

#include "engine/engine.h"

namespace {
using List = std::vector<std::string>;
// Builds the sort dialog's lists and captions in the current language and shows it through the
// operator interface, with a callback that opens the pen order dialog on top. The pen order dialog
// edits a copy of the engine's table and writes it back only on confirmation. List positions are
// the values the sort commands work with, so both languages must keep the same order.
List pick_language(bool zh, List chinese, List english) { return zh ? chinese : english; }
}  // namespace

SortLists sort_lists(bool zh) {
    SortLists l;
    // This list has a start point entry that dir_points lacks, so the positions differ: the middle
    // is 1 here and 0 there.
    l.near_points = pick_language(zh, {"以下刀点来判断", "以中心点来判断", "以右边点来判断", "以左边点来判断"},
                         {"start", "mid", "right", "left"});
    // Positions 1 to 5 are the cases of directional_code and 0 selects the near sort, so a new
    // priority needs a case there too.
    l.priorities = pick_language(zh,
                        {"近的优先", "左边的优先(从左到右)", "右边的优先(从右到左)", "下边的优先(从下到上)",
                         "左下角的优先", "上边的优先(从上到下)"},
                        {"near prior", "left prior", "right prior", "down prior", "zero prior", "up prior"});
    l.dir_points = pick_language(zh, {"以中心点来判断", "以右边点来判断", "以左边点来判断"}, {"mid", "right", "left"});
    // Positions 9 and 10 are not criterion numbers; inner_criterion translates them. An entry
    // added here does nothing until it is mapped there.
    l.inner_kinds = pick_language(zh,
                         {"下刀点近的优先", "最小值左边的优先", "最小值左边的优先兼顾下刀点近的", "最大值左边的优先",
                          "短线优先", "最小值靠下边的优先", "离样片中心近的优先", "被包含的优先",
                          "最大值靠下边的优先", "按自定义的笔号顺序", "最小值靠下边优先兼顾下刀点近的"},
                         {"start point", "min left", "min left+near", "max left", "short", "min down", "center",
                          "include", "max down", "define SP order", "min down+near"});
    // The position is stored as m_inner_number_mode. Position 1, smallest pen number first, is the
    // value the OnOrderSP command sets directly.
    l.send_orders = pick_language(zh,
                         {"按样片(外框排在最后)顺序发送", "按笔号从小到大的顺序发送", "按样片(外框最先)顺序发送",
                          "按笔号从大到小发送", "按自定义笔号顺序发送", "按线条从左到右"},
                         {"piece order", "SP order", "piece order 2", "SP order INV", "define SP order",
                          "line order(left)"});
    // Position 0 adds nothing to the directional code, 1 adds 10 and 2 adds 20. Position 2 has an
    // effect only with the lower-left priority.
    l.considers = pick_language(zh, {"兼顾近的", "兼顾Y小的", "兼顾X小的"}, {"consider near", "consider Y-", "consider X-"});
    return l;
}

int CsortDlg::DoModal() {
    const bool zh = theEngine.m_language < 2;
    SortLists l = sort_lists(zh);
    near_points = std::move(l.near_points);
    priorities = std::move(l.priorities);
    dir_points = std::move(l.dir_points);
    inner_kinds = std::move(l.inner_kinds);
    send_orders = std::move(l.send_orders);
    considers = std::move(l.considers);
    // Position 0 turns zones off; 1 to 4 go to sort_pieces_zones unchanged and give the recorded
    // codes 1055 to 1058.
    zone_kinds = pick_language(zh,
                      {"不要分区域(分块)排序", "从下往上按行(分块)排序 Z型", "从左往右按列(分块)排 Z型",
                       "从下往上按行(分块)排序 S型", "从左往右按列(分块)排 S型"},
                      {"no zone", "down to up Z", "left to right Z", "down to up S", "left to right S"});
    title = zh ? "排序" : "sort";
    inner_caption = zh ? "样片内排序" : "sorting in piece";
    make_piece_caption = zh ? "排序之前先整版自动取片" : "make piece";
    weight_caption = zh ? "排序权重" : "sorting weight";
    find_first_caption = zh ? "重新找第一片" : "find first";
    zone_gap_caption = zh ? "允许错位距离" : "zone gap";
    // The inner dialog's result is dropped because it stores its own changes. A confirmed pen
    // order therefore stays even if the sort dialog is cancelled afterwards.
    open_sp_order = [] {
        CsporderDlg sp;
        sp.DoModal();
    };
    vorn::Operator* op = vorn::the_operator();
    return op && op->ask_sort(*this) ? IDOK : IDCANCEL;
}

int CsporderDlg::DoModal() {
    Cengine& e = theEngine;
    // Limits the copy to 20 entries whatever the stored count says: 25 copies 20, and a negative
    // count gives an empty list.
    const int count = std::clamp(e.m_pen_order_count, 0, 20);
    order.assign(e.m_sp_order, e.m_sp_order + count);
    selected = -1;
    vorn::Operator* op = vorn::the_operator();
    if (!op || !op->ask_sp_order(*this)) return IDCANCEL;
    // The list may come back with a different length, so the loop stops at the shorter of the two.
    // If 8 entries were copied and 5 return, entries 5 to 7 of the table keep their old values;
    // extra ones are ignored, and m_pen_order_count does not change.
    for (int k = 0; k < count && k < static_cast<int>(order.size()); ++k) e.m_sp_order[k] = order[k];
    return IDOK;
}
