/*
 * Keeps the buttons of both toolbars as constant lists and answers questions about a button from
 * its command id. The tooltip lookup searches both bars and then a short list of ids that sit on
 * neither, while icons come from a table of their own. Pen buttons are recognised by id range
 * alone, and that test also shapes their tooltip and label. The tables are constant, so the
 * lookups can be called in any order once static initialisation is done.
 */
#include "app/toolbar_table.h"

#include <cstring>

#include "platform/text.h"

namespace {

// The two macros differ only in the last field: BS puts a separator after the button, B does not.
// Both are undefined at the end of the file.
#define B(id, en, zh) {id, en, zh, false}
#define BS(id, en, zh) {id, en, zh, true}

// The list order is the button order on the bar. The pen buttons keep the English prefix "change
// to ", which toolbar_label cuts off by length.
const std::vector<ToolButton> kBar1 = {
    B(57600, "clear", "清空图形"), B(57601, "open", "重新打开文件"), B(32773, "optimize", "执行勾选的优化"),
    B(33290, "add file", "添加文件"), BS(57603, "save", "保存"), BS(57643, "undo", "撤销"),
    BS(57644, "redo", "重做"), BS(57635, "delete", "删除选中的"),
    B(32795, "select ", "选择模式(快捷键是Esc或者鼠标右键)"), B(32796, "measure", "测量模式"),
    B(32851, "line", "画线模式"), B(32882, "add text", "添加文字模式"), B(33305, "size mark", "添加码齿"),
    B(32797, "break", "打断模式"), B(32798, "round corner", "倒圆角模式"), B(32799, "change start", "改起点模式"),
    B(32800, "extend to cross", "单端延伸到交点模式"), B(32804, "break mid", "中间位置打断模式"),
    B(32805, "penup", "改成空跑模式"), B(33002, "del point", "删除节点模式"),
    B(33104, "change point", "改变节点位置模式"), B(32801, "move", "移动模式(快捷键是英文输入法下的m)"),
    BS(32840, "copy", "复制模式"), B(32842, "invert sel", "反选"), B(32912, "select all", "全选"),
    B(32935, "change to SP0", "把选中的改成SP0"), B(32936, "change to SP1", "把选中的改成SP1"),
    B(32937, "change to SP2", "把选中的改成SP2"), B(32938, "change to SP3", "把选中的改成SP3"),
    B(32939, "change to SP4", "把选中的改成SP4"), B(32940, "change to SP5", "把选中的改成SP5"),
    B(32941, "change to SP6", "把选中的改成SP6"), B(32942, "change to SP7", "把选中的改成SP7"),
    B(32943, "change to SP8", "把选中的改成SP8"), B(32944, "change to SP9", "把选中的改成SP9"),
    B(33308, "change to SP10", "把选中的改成SP10"), B(33309, "change to SP11", "把选中的改成SP11"),
    BS(32906, "next page", "下一页"), B(32808, "send to machine", "发送"),
};

// Id 57635 is on both bars with the same texts, so it does not matter which entry a lookup by id
// ends on.
const std::vector<ToolButton> kBar2 = {
    B(32983, "left rotate 90", "整版左转90度"), B(32814, "close to axis", "贴近坐标轴"),
    BS(32984, "right rotate 90", "整版右转90度"), BS(32917, "union", "把选中的组合"),
    BS(32924, "separate", "把选中的打散"), BS(33445, "select nearby", "选择附近的"),
    B(32919, "make piece", "全部取片"), B(33038, "separate all", "全部打散"),
    B(33257, "piece or line", "选整个样片还是选单个线条"), B(33000, "same to SP7", "相同的圆改成SP7"),
    B(33187, "cross to SP7", "十字改成SP7的圆"), B(32794, "show start", "是否显示下刀点"),
    B(32904, "show end", "是否显示节点"), B(32793, "show seq", "是否显示序号"),
    B(32791, "offset out", "向外偏移"), B(32790, "offset in", "向内偏移"),
    B(33161, "sorting tools", "排序工具"), BS(32914, "merge", "合并临近的"),
    B(33321, "del same", "删除相同长度的"), BS(32897, "select same", "选中相同长度的"),
    BS(57635, "delete", "删除选中的"), B(32806, "graph info", "显示图形信息"),
    B(33129, "copy to up", "复制到上面"), B(33154, "copy to right", "复制到右边"),
    B(33284, "select tools", "选择工具"), B(32772, "reverse", "起点终点反向"),
    B(33318, "round corner1", "按切点距离倒角"), B(32786, "close", "让线条闭合"),
    B(33035, "break long", "断开长条"), B(32987, "del line mid", "删除无效中间点"),
    B(33061, "mean smooth", "小线段滤波平滑"), B(33224, "round smooth", "倒圆角平滑"),
    B(33215, "insert smooth pt", "添加平滑过渡点"),
};

struct Extra {
    int id;
    const char* en;
    const char* zh;
};
// Tooltips for ids that are on no toolbar.
const Extra kExtra[] = {
    {33042, "del overlap", "删除覆盖线"},
    {33294, "notch tools", "剪口处理工具"},
    {33326, "smash arc", "打碎圆弧"},
};

// Theme icons where one shows what the button does; vorn's own ("=name") for the rest.
const struct {
    // A leading "=" is a marker that toolbar_icon strips, not part of the name. The pen ids have
    // no row here, which is how they come to get an empty icon.
    int id;
    const char* icon;
} kIcons[] = {
    {57600, "document-new"},       {57601, "document-open"},     {32773, "run-build"},
    {33290, "document-import"},    {57603, "document-save"},     {57643, "edit-undo"},
    {57644, "edit-redo"},          {57635, "edit-delete"},       {32795, "edit-select"},
    {32796, "measure"},            {32851, "draw-line"},         {32882, "draw-text"},
    {33305, "=size_mark"},         {32797, "node-break"},        {32798, "=round_corner"},
    {32799, "=change_start"},      {32800, "=extend_cross"},     {32804, "=break_mid"},
    {32805, "=pen_up"},            {33002, "node-delete"},       {33104, "node-transform"},
    {32801, "transform-move"},     {32840, "edit-copy"},         {32842, "edit-select-invert"},
    {32912, "edit-select-all"},    {32906, "go-next"},           {32808, "document-send"},
    {32983, "object-rotate-left"}, {32814, "=close_axis"},       {32984, "object-rotate-right"},
    {32917, "object-group"},       {32924, "object-ungroup"},    {33445, "=select_near"},
    {32919, "=gather_groups"},        {33038, "=separate_all"},     {33257, "=group_select"},
    {33000, "=same_sp7"},          {33187, "=cross_sp7"},        {32794, "=show_start"},
    {32904, "=show_nodes"},        {32793, "format-list-ordered"}, {32791, "=offset_out"},
    {32790, "=offset_in"},         {33161, "view-sort-ascending"}, {32914, "=merge_near"},
    {33321, "=del_same"},          {32897, "=select_same"},      {32806, "documentinfo"},
    {33129, "=copy_up"},           {33154, "=copy_right"},       {33284, "tools"},
    {32772, "path-reverse"},       {33318, "=round_corner1"},    {32786, "=close_path"},
    {33035, "=break_long"},        {32987, "path-simplify"},     {33061, "=mean_smooth"},
    {33224, "=round_smooth"},      {33215, "=insert_smooth"},
};

// Ids whose two-language tooltip has a space between the Chinese and the English: 33445 gives
// "选择附近的 select nearby", while 32983 gives "整版左转90度left rotate 90".
bool spaced(int id) { return id == 33445 || id == 33000 || id == 32806 || id == 33129 || id == 33154; }
bool pen_button(int id) { return toolbar_pen(id) >= 0; }

}  // namespace

const std::vector<ToolButton>& toolbar1_buttons() { return kBar1; }
const std::vector<ToolButton>& toolbar2_buttons() { return kBar2; }

// Language 0 joins Chinese and English, 1 gives Chinese, and other values give English. The fixed
// texts are tested first because they differ from what the tables would produce, or have no table
// entry at all.
std::string toolbar_tooltip(int id, int language) {
    // The form-arc button has a tip of its own in every language, though no caption in the tables.
    if (id == 33330) return language == 0 ? "多段线拟合成圆弧form arc" : language == 1 ? "多段线拟合成圆弧" : "form arc";
    if (id == 33326 && language == 0) return "圆弧打碎成多段线smash arc";
    if (id == 32882 && language == 0) return "添加文字模式text";
    const char* en = nullptr;
    const char* zh = nullptr;
    // The loops do not stop at a match, so a later entry with the same id wins. Save (57603) is
    // skipped on purpose here and ends up with the empty result, which leaves the button its
    // default text.
    for (const auto* bar : {&kBar1, &kBar2})
        for (const ToolButton& b : *bar)
            if (b.id == id && b.id != 57603) en = b.en, zh = b.zh;
    for (const Extra& x : kExtra)
        if (x.id == id) en = x.en, zh = x.zh;
    if (!en) return "";
    // Pen buttons show only the Chinese text under language 0, unlike the other table entries,
    // which show both.
    if (language == 1 || (language == 0 && pen_button(id))) return zh;
    if (language == 0) return std::string(zh) + (spaced(id) ? " " : "") + en;
    return en;
}

std::string toolbar_label(const ToolButton& b, int language) {
    // Steps over the prefix by pointer, so "change to SP3" becomes "SP3" in every language. This
    // needs the English text of each pen button to start with exactly that prefix; a shorter text
    // would be read past its end.
    if (pen_button(b.id)) return b.en + std::strlen("change to ");
    std::string s = language <= 1 ? b.zh : b.en;
    // Cuts at the first ASCII bracket, so "移动模式(快捷键是英文输入法下的m)" becomes "移动模式". The loop below then
    // drops trailing spaces, as in "select ".
    size_t cut = s.find('(');
    if (cut != std::string::npos) s.resize(cut);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string toolbar_icon(int id) {
    // "=pen_up" becomes ":/vorn/icons/pen_up.svg"; a name without the marker is returned unchanged
    // for the icon theme.
    for (const auto& i : kIcons)
        if (i.id == id) return i.icon[0] == '=' ? std::string(":/vorn/icons/") + (i.icon + 1) + ".svg" : i.icon;
    return "";
}

int toolbar_pen(int id) {
    // The pen ids lie in two separate ranges: 32938 gives pen 3 (32938 - 32935), and 33309 gives
    // pen 11 (33309 - 33308 + 10).
    if (id >= 32935 && id <= 32944) return id - 32935;
    if (id == 33308 || id == 33309) return id - 33308 + 10;
    return -1;
}

#undef B
#undef BS
