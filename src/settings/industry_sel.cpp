// Texts and presets of the industry selection (src/settings/industry_sel.h).
#include "settings/industry_sel.h"

#include <memory>

#include "platform/operator.h"
#include "settings/lang_texts.h"

namespace {

using vorn::chinese;
using vorn::texts;
using Pair = vorn::LangText;

// Indexed by Caption, so rows must follow the enum's order. A missing row would still compile, as
// null pointers, and caption() cannot build a string from null.
const Pair kCaptionTexts[Cindustrysel::kCaptions] = {
    {"选择行业", "select industry"},
    {"请在下面选择最适合你这个行业的界面", "please select your industry"},
    {"是否显示图标工具栏1 (文件操作,改变SP笔号等功能)", "show toolbar1"},
    {"是否显示图标工具栏2 (编辑图形,优化图形功能)", "show toolbar2"},
    {"是否显示操作机器窗口 (移动机器,单页连版,双横梁功能)", "show machine window"},
    {"下次不要自动打开本窗口 (手动打开需要点菜单[各行业]-->[选择行业])", "do not auto show this window next time"},
    {"竖向分割窗口界面(右边按钮,左边图形)", "vertical split"},
    {"是否显示主菜单", "show main menu"},
};

// The position is the value kept in industry and also the row of kLayouts, so a new industry needs
// a layout row and a higher bound in choose_industry().
const Pair kIndustries[] = {
    {"全行业(全功能界面)", "all industry"},
    {"最简单行业(基本不用编辑和优化的)", "simplest industry"},
    {"广告行业(带小视觉定位的)", "advertising industry"},
};

// accuracy stores the position, so a level inserted in the middle would make stored indices select
// another text. The distances are only words here; this table sets no tolerance.
const Pair kLevels[] = {
    {"不选精度等级,人工去修改精度相关参数", "no select"},
    {"精度5%,速度95% (临近距离3.0,删点误差0.5)", "accuracy5%,speed95% (neardist3.0,delerr0.5)"},
    {"精度10%,速度90% (临近距离2.0,删点误差0.2)", "accuracy10%,speed90% (neardist2.0,delerr0.2)"},
    {"精度20%,速度80% (临近距离1.0,删点误差0.1)", "accuracy20%,speed80% (neardist1.0,delerr0.1)"},
    {"精度30%,速度70% (临近距离0.5,删点误差0.05)", "accuracy30%,speed70% (neardist0.5,delerr0.05)"},
    {"精度40%,速度60% (临近距离0.3,删点误差0.03)", "accuracy40%,speed60% (neardist0.3,delerr0.03)"},
    {"精度50%,速度50% (临近距离0.2,删点误差0.02)", "accuracy50%,speed50% (neardist0.2,delerr0.02)"},
    {"精度60%,速度40% (临近距离0.15,删点误差0.015)", "accuracy60%,speed40% (neardist0.15,delerr0.015)"},
    {"精度70%,速度30% (临近距离0.1,删点误差0.01)", "accuracy70%,speed30% (neardist0.1,delerr0.01)"},
    {"精度80%,速度20% (临近距离0.08,删点误差0.005)", "accuracy80%,speed20% (neardist0.08,delerr0.005)"},
    {"精度90%,速度10% (临近距离0.06,删点误差0.002)", "accuracy90%,speed10% (neardist0.06,delerr0.002)"},
    {"精度95%,速度5% (临近距离0.04,删点误差0.001)", "accuracy95%,speed5% (neardist0.04,delerr0.001)"},
};

// Toolbar 1, toolbar 2, machine window, vertical split for each industry.
const int kLayouts[3][4] = {{1, 1, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 0}};

}  // namespace

std::string Cindustrysel::caption(Caption c) const {
    // kCaptions is the count and has no row, so it gets an empty string too.
    if (c < 0 || c >= kCaptions) return "";
    return chinese(language) ? kCaptionTexts[c].zh : kCaptionTexts[c].en;
}

std::vector<std::string> Cindustrysel::industries() const { return texts(kIndustries, language); }

std::vector<std::string> Cindustrysel::accuracy_levels() const { return texts(kLevels, language); }

void Cindustrysel::choose_industry(int index) {
    if (index < 0 || index > 2) return;
    industry = index;
    // Index 1, for example, switches both toolbars and the machine window off and the vertical
    // split on.
    toolbar1 = kLayouts[index][0];
    toolbar2 = kLayouts[index][1];
    machine_window = kLayouts[index][2];
    vertical = kLayouts[index][3];
}

std::string Cindustrysel::check() const {
    // The first box that is neither 0 nor 1, say 2, ends the check; the message does not tell
    // which one.
    for (int box : {toolbar1, toolbar2, machine_window, no_auto, vertical, menu})
        if (box != 0 && box != 1) return chinese(language) ? "选项错误" : "option error";
    return "";
}

int vorn::ScriptedOperator::ask_industry(Cindustrysel& d) {
    // The copy is made before the script answers, so the list keeps the dialog as it was offered
    // even if d changes afterwards.
    industries_shown.push_back(std::make_shared<Cindustrysel>(d));
    return answer_from_script(industries, d);
}
