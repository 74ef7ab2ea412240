// The quick options dialog's values, captions, lists and range check.
#include "settings/quick_options.h"

#include "engine/engine.h"
#include "platform/operator.h"
#include "platform/text.h"

namespace {

struct Text {
    const char* zh;  // the resource's caption: Chinese with the English word
    const char* en;
};

const Text kCaptionTexts[Cconfig1Dlg::kCaptions] = {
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

const Text kLanguages[] = {
    {"中文+英文 Chinese+en", "Chinese+en"}, {"中文 Chinese", "Chinese"}, {"英文 English", "English"},
    {"lang.ini", "lang.ini"}};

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

bool chinese(int language) { return language < 2; }

template <size_t N>
std::vector<std::string> texts(const Text (&t)[N], int language) {
    std::vector<std::string> out;
    for (const Text& x : t) out.push_back(chinese(language) ? x.zh : x.en);
    return out;
}

}  // namespace

Cconfig1Dlg Cconfig1Dlg::from(const Cengine& e) {
    Cconfig1Dlg d;
    d.work_x = e.m_work_x, d.work_y = e.m_work_y;
    d.near_dist = e.m_near_dist, d.delete_point_error = e.m_chord_tol;
    d.paging = e.m_paging_on;
    d.auto_del_repeat = e.m_auto_del_repeat, d.auto_del_near = e.m_auto_del_near;
    d.auto_del_line_mid = e.m_smooth_del_mid;
    d.auto_merge_near = e.m_auto_merge_near, d.auto_del_isolate = e.m_auto_del_isolate;
    d.auto_make_piece = e.m_auto_make_piece, d.auto_near_prior = e.m_auto_near_prior;
    d.auto_close_to_axis = e.m_close_to_axis;
    d.language = e.m_language, d.import_pen_map = e.m_import_pen_map, d.sort_prior = e.m_sort_prior;
    d.caption_language = e.m_language;
    return d;
}

std::string Cconfig1Dlg::caption(Caption c) const {
    if (c < 0 || c >= kCaptions) return "";
    return chinese(caption_language) ? kCaptionTexts[c].zh : kCaptionTexts[c].en;
}

std::vector<std::string> Cconfig1Dlg::languages() const { return texts(kLanguages, caption_language); }
std::vector<std::string> Cconfig1Dlg::pen_maps() const { return texts(kPenMaps, caption_language); }
std::vector<std::string> Cconfig1Dlg::sort_priors() const { return texts(kSortPriors, caption_language); }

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
        const char* form = r.whole ? "%s: Please enter an integer between %g and %g."
                                   : "%s: Please enter a number between %g and %g.";
        return vorn::c_format(form, caption(r.c).c_str(), r.lo, r.hi);
    }
    for (int box : {paging, auto_del_repeat, auto_del_near, auto_del_line_mid, auto_merge_near, auto_del_isolate,
                    auto_make_piece, auto_near_prior, auto_close_to_axis})
        if (box != 0 && box != 1) return chinese(caption_language) ? "选项错误" : "option error";
    return "";
}

int vorn::ScriptedOperator::ask_quick_config(Cconfig1Dlg& d) {
    quick_configs_shown.push_back(std::make_shared<Cconfig1Dlg>(d));
    return answer_from_script(quick_configs, d);
}
