// The quick options dialog's values, captions, lists and range check.
#include "settings/quick_options.h"

#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "settings/lang_texts.h"
#include "settings/settings_record.h"

namespace {

using vorn::chinese;
using vorn::texts;
// Chinese captions are the resource's: the Chinese with the English word beside it.
using Text = vorn::LangText;

// The entries follow the order of the enum Caption, because caption() uses the enum value as the
// index. The size kCaptions stops an entry too many at compile time, but not a missing or swapped
// one.
const Text kQuickCaptionTexts[Cconfig1Dlg::kCaptions] = {
    {"快速配置 config", "config"},
    {"幅面 X", "X"},
    {"幅面 Y", "Y"},
    {"临近距离 near dist", "near dist"},
    {"平滑误差 del point err", "del point err"},
    {"分页 open page", "open page"},
    {"删除重复线条 del repeat pline", "del repeat pline"},
    {"删除临近点 del near points", "del near points"},
    {"删除直线中间点 del line mid points", "del line mid points"},
    {"合并临近的 merge near", "merge near"},
    {"删除孤立点 del isolate", "del isolate"},
    {"生成工件 make piece", "make piece"},
    {"就近优先 near prior", "near prior"},
    {"靠近原点 close to axis", "close to axis"},
    {"语言 language", "language"},
    {"导入笔号 import SP", "import SP"},
    {"排序 sorting", "sorting"},
};

// The index is the value of m_language, so a new item goes at the end.
const Text kLanguages[] = {
    {"中文+英文 Chinese+en", "Chinese+en"}, {"中文 Chinese", "Chinese"}, {"英文 English", "English"},
    {"lang.ini", "lang.ini"}};

// The index is what import_pen_map holds, so the order must not be tidied: "SP1-->SP4" is 1 and
// "SP1-->SP0" is 7, and moving an entry would change what a stored number shows.
const Text kPenMaps[] = {{"原始笔号 original SP", "original SP"},
                         {"SP1-->SP4", "SP1-->SP4"},
                         {"all-->SP4", "all-->SP4"},
                         {"SP8-->SP0", "SP8-->SP0"},
                         {"SP1-->SP6", "SP1-->SP6"},
                         {"all-->SP6", "all-->SP6"},
                         {"all-->SP1", "all-->SP1"},
                         {"SP1-->SP0", "SP1-->SP0"},
                         {"SP1-->SP2", "SP1-->SP2"},
                         {"all-->SP2", "all-->SP2"},
                         {"all-->SP5", "all-->SP5"}};

const Text kSortPriors[] = {{"不排序 no prior", "no prior"},     {"左边优先 left prior", "left prior"},
                            {"右边优先 right prior", "right prior"}, {"下边优先 down prior", "down prior"},
                            {"原点优先 zero prior", "zero prior"},   {"上边优先 up prior", "up prior"}};

}  // namespace

namespace {

// The dialog's values and the settings they edit, one table for both directions.
struct IntField {
    // These are pointers to members: a row of kInts pairs a dialog field with its setting, and
    // from() and store() walk the same rows in opposite directions. A new int option needs one
    // row; a double does not fit the type and is copied by hand in both methods.
    int Cconfig1Dlg::*dlg;
    int Csettings::*set;
};
const IntField kInts[] = {
    {&Cconfig1Dlg::work_x, &Csettings::m_work_x},
    {&Cconfig1Dlg::work_y, &Csettings::m_work_y},
    {&Cconfig1Dlg::paging, &Csettings::m_paging_on},
    {&Cconfig1Dlg::auto_del_repeat, &Csettings::m_auto_del_repeat},
    {&Cconfig1Dlg::auto_del_near, &Csettings::m_auto_del_near},
    {&Cconfig1Dlg::auto_del_line_mid, &Csettings::m_smooth_del_mid},
    {&Cconfig1Dlg::auto_merge_near, &Csettings::m_auto_merge_near},
    {&Cconfig1Dlg::auto_del_isolate, &Csettings::m_auto_del_isolate},
    {&Cconfig1Dlg::auto_make_piece, &Csettings::m_auto_make_piece},
    {&Cconfig1Dlg::auto_near_prior, &Csettings::m_auto_near_prior},
    {&Cconfig1Dlg::auto_close_to_axis, &Csettings::m_close_to_axis},
    {&Cconfig1Dlg::language, &Csettings::m_language},
    {&Cconfig1Dlg::import_pen_map, &Csettings::m_import_pen_map},
    {&Cconfig1Dlg::sort_prior, &Csettings::m_sort_prior},
};

}  // namespace

Cconfig1Dlg Cconfig1Dlg::from(const Csettings& s) {
    Cconfig1Dlg d;
    for (const IntField& f : kInts) d.*f.dlg = s.*f.set;
    d.near_dist = s.m_near_dist, d.delete_point_error = s.m_chord_tol;
    // Kept apart from language, which the list edits, so another choice there does not change the
    // captions of the open dialog. store() does not write this field back.
    d.caption_language = s.m_language;
    return d;
}

// Writes the values as they are, with no range test, so check() has to pass first.
void Cconfig1Dlg::store(Csettings& s) const {
    for (const IntField& f : kInts) s.*f.set = this->*f.dlg;
    s.m_near_dist = near_dist, s.m_chord_tol = delete_point_error;
}

std::string Cconfig1Dlg::caption(Caption c) const {
    // kCaptions is the count and not a caption, so it gives "" like a negative value; without this
    // test the index would run past the table.
    if (c < 0 || c >= kCaptions) return "";
    return kQuickCaptionTexts[c].in(caption_language);
}

std::vector<std::string> Cconfig1Dlg::languages() const { return texts(kLanguages, caption_language); }
std::vector<std::string> Cconfig1Dlg::pen_maps() const { return texts(kPenMaps, caption_language); }
std::vector<std::string> Cconfig1Dlg::sort_priors() const { return texts(kSortPriors, caption_language); }

// Tests the four numbers in table order, then the boxes, and stops at the first failure. Both ends
// of a range are allowed. With work_x 2400 and work_y 12000, X passes, *field becomes kWorkY and
// the English reason starts with "Y: ". The language, pen map and sorting choices are not tested,
// so a stored value that has no item does not block the dialog.
std::string Cconfig1Dlg::check(Caption* field) const {
    struct Range {
        Caption c;
        double v, lo, hi;
        bool whole;
    };
    const Range ranges[] = {{kWorkX, double(work_x), 50, 100000, true},
                            {kWorkY, double(work_y), 50, 10000, true},
                            {kNearDist, near_dist, 0.01, 2, false},
                            {kDelPointErr, delete_point_error, 0.001, 1, false}};
    for (const Range& r : ranges) {
        // NaN fails both comparisons and is refused too.
        if (r.v >= r.lo && r.v <= r.hi) continue;
        if (field) *field = r.c;
        // whole only chooses the wording of the reason; the test above is the same for both kinds
        // of number.
        const vorn::Own form = r.whole ? vorn::Own::enter_whole_between : vorn::Own::enter_number_between;
        return caption(r.c) + ": " + vorn::own_format_for(caption_language, form, r.lo, r.hi);
    }
    // The boxes must be exactly 0 or 1. A failure here leaves *field untouched, and the reason
    // names no field.
    for (int box : {paging, auto_del_repeat, auto_del_near, auto_del_line_mid, auto_merge_near, auto_del_isolate,
                    auto_make_piece, auto_near_prior, auto_close_to_axis})
        if (box != 0 && box != 1) return chinese(caption_language) ? "选项错误" : "option error";
    return "";
}

int vorn::ScriptedOperator::ask_quick_config(Cconfig1Dlg& d) {
    // Keeps the values as the dialog would show them, copied before the script's answer can change
    // d.
    quick_configs_shown.push_back(std::make_shared<Cconfig1Dlg>(d));
    return answer_from_script(quick_configs, d);
}
