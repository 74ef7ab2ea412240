// The main menu's items and the rules for their captions, check marks and enabled states.
#include "app/menu_table.h"

#include <cstring>
#include <map>

#include "engine/engine.h"

// An entry's fields are kind, id, English caption, Chinese caption and the handler flag, so
// English comes first here although kTopMenus puts Chinese first. These short macros stay defined
// until the #undef lines at the end of the file: a header included below this point, or a variable
// called E in between, would have its text replaced.
#define I(id, en, zh) {MenuKind::item, id, en, zh, true}
#define X(id, en, zh) {MenuKind::item, id, en, zh, false}
// Submenus have no command id. They all carry 0, so code that must tell one from another compares
// the English caption, as menu_submenu_caption does.
#define S(en, zh) {MenuKind::submenu, 0, en, zh, true}
// Closes the nearest submenu still open. It needs no name of its own because the nesting follows
// from the order of the entries alone.
#define E {MenuKind::end, 0, "", "", true}
// A separator has empty captions and id 0, so menu_find passes over it by its kind and the id
// tables hold nothing for it.
#define SEP {MenuKind::separator, 0, "", "", true}

// Each row holds the Chinese caption, the English caption and the key given to lang_menu in
// language 3. The padding spaces are part of the strings, and the key need not match the English
// caption: the Machine row shows " Machine " but looks up "Machine". The rows stand in the same
// order as the outermost submenus of kEntries, eleven in both, so a menu added or moved in one
// needs the same change in the other, along with the bound in menu_top_caption.
const TopMenu kTopMenus[11] = {
    {"  文件  ", "  File  ", "  File  "},         {" 选择线条 ", " Select ", " Select "},
    {" 编辑选中的 ", "  Edit  ", "  Edit  "},     {" 各行业功能 ", " Industry ", " Industry "},
    {"  视图  ", "  View  ", "  View  "},         {" 机器操作 ", " Machine ", "Machine"},
    {"  分页  ", "  Page  ", "  Page  "},         {"按坐标画图", "  Draw  ", "  Draw  "},
    {" 图形信息 ", "  Info  ", "  Info  "},       {" 操作模式 ", " Status ", " Status "},
    {" 优化整版图形 ", " Optimize ", " Optimize "},
};

namespace {

// The whole menu tree as one flat list. An S opens a level and its E closes it; the indentation is
// only for the reader, and a forgotten E would pull the menus after it one level down. Ids must
// stay unique, because menu_find stops at the first match and the caption, mark and mode tables
// are keyed by id. Captions may repeat: "break at up" is 33113 under Edit and 33183 under
// Optimize, and both share one language-3 key. Id 33501 must stay equal to kOnePageContinueId,
// which the machine log page sends to OnCommand.
const std::vector<MenuEntry> kEntries = {
    S("File", "文件"),
    I(57600, "new", "新建"), I(57601, "open...", "打开..."), I(33212, "open dxf...", "打开dxf..."),
    I(33363, "open PDF/ai...", "打开PDF/ai..."), I(33304, "open dxf old...", "用旧方法打开dxf..."),
    I(32915, "open plt old...", "用旧方法打开plt..."), SEP,
    I(33164, "open log dir", "打开日志目录"), I(32855, "is add file", "是否添加文件"),
    I(33426, "is copy add", "是否重复打开多份"), I(32773, "optimize  [o]", "执行勾选的优化  [o]"), SEP,
    I(57603, "save", "保存为pce"), I(33342, "save as old pce ...", "另存为旧版pce ..."),
    I(57604, "save as arr...", "另存为arr..."), I(32887, "save as plt by machine...", "按机器另存为plt..."), SEP,
    I(33137, "export to projector", "导出到投影"), I(33175, "to USB disk file...", "保存为U盘文件..."),
    I(33176, "open USB dir", "打开U盘文件目录"), SEP,
    I(33491, "register", "寄存器"), I(33091, "machine param", "机器参数"),
    S("machine height", "机器台面高度"),
        I(33094, "upload height", "上传台面高度"), I(33096, "save height", "保存台面高度"), SEP,
        I(33098, "open height", "打开台面高度"), I(33100, "set height", "设置台面高度"),
    E, SEP,
    I(33499, "vertical split", "竖向分割窗口"), I(33237, "show machine window", "是否显示操作机器窗口"),
    I(33290, "add file", "添加文件"), SEP,
    I(57665, "exit", "退出"),
    E,

    S("Select", "选择"),
    I(32842, "invert select", "反选"), SEP,
    I(32884, "select in selected", "在选中的里面继续选择"),
    I(32997, "autoCad select mode   [F4]", "AutoCAD框选模式   [F4]"),
    I(33292, "add select  [F2]", "追加选择模式  [F2]"),
    I(33257, "piece select mode  [F3]", "样片选择模式  [F3]"), SEP,
    S("select SP", "选择笔号SP"),
        X(32925, "SP0", "SP0"), X(32926, "SP1", "SP1"), X(32927, "SP2", "SP2"), X(32928, "SP3", "SP3"),
        X(32929, "SP4", "SP4"), X(32930, "SP5", "SP5"), X(32931, "SP6", "SP6"), X(32932, "SP7", "SP7"),
        X(32933, "SP8", "SP8"), X(32934, "SP9", "SP9"), X(33310, "SP10", "SP10"), X(33311, "SP11", "SP11"),
    E,
    S("other select", "其他选择"),
        I(33027, "select horizontal", "选择水平线"), I(33028, "select vertical", "选择竖直线"),
        I(32844, "select isolate", "选择孤立线"), I(32896, "select short isolate", "选择短的孤立线"),
        I(33211, "select sequence", "按序号选择"), I(33525, "circle mark", "选择圆形mark"),
        I(33531, "mid span", "选择中等跨度的"), I(33530, "mid length", "选择中等长度的"), SEP,
        I(32846, "select X start small", "选择X起点小的"), I(32847, "select X end small", "选择X终点小的"),
        I(32849, "select Y start small", "选择Y起点小的"), I(32848, "select Y end small", "选择Y终点小的"), SEP,
        I(33185, "clear select", "清除选择"), I(33284, "select tools", "选择工具"),
    E,
    S("select notch", "选择剪口"),
        I(33124, "select I notch", "选择I剪口"), I(33254, "select T notch", "选择T剪口"),
        I(33122, "select V notch", "选择V剪口"),
    E,
    I(32912, "select all", "全选"), I(33445, "select nearby", "选择附近的"), SEP,
    I(33435, "select same", "选择相同的"), I(32897, "select same dist", "选中相同长度的"),
    I(33321, "del same dist", "删除相同长度的"), SEP,
    I(33119, "select long span", "选择跨度长的"), I(32853, "select long length", "选择长度长的"),
    I(33115, "select short span", "选择跨度短的"), I(32895, "select short length", "选择长度短的"), SEP,
    I(32776, "select closed", "选择封闭图形"), I(32996, "select closed long", "选择长的封闭图形"),
    I(33103, "select closed short", "选择短的封闭图形"), I(33167, "select inner", "选择内部线条"),
    I(33102, "select closed long outer", "选择长的封闭外框"), SEP,
    I(32775, "select anticlockwise", "选择逆时针的"), I(32774, "select clockwise", "选择顺时针的"),
    E,

    S("Edit", "编辑"),
    I(33019, "array copy...", "阵列复制..."), I(33074, "arrcopy fill workrect", "阵列复制填满幅面"),
    I(33129, "copy to up", "复制到上面"), I(33144, "copy to end", "复制到末尾"),
    I(33154, "copy to right", "复制到右边"), SEP,
    S("change to SP", "改成笔号SP"),
        X(32935, "SP0", "SP0"), X(32936, "SP1", "SP1"), X(32937, "SP2", "SP2"), X(32938, "SP3", "SP3"),
        X(32939, "SP4", "SP4"), X(32940, "SP5", "SP5"), X(32941, "SP6", "SP6"), X(32942, "SP7", "SP7"),
        X(32943, "SP8", "SP8"), X(32944, "SP9", "SP9"), X(33308, "SP10", "SP10"), X(33309, "SP11", "SP11"),
    E,
    S("other edit", "其他编辑操作"),
        I(32786, "set close", "让线条闭合"), I(32857, "round corner0", "倒圆角0"),
        I(33318, "round corner1", "按切点距离倒角"), I(33221, "round corner2", "倒圆角2"), SEP,
        I(33218, "shrink to center", "向中心收缩"), I(33113, "break at up", "在空跑处打断"),
        I(33534, "break at vertex", "在节点处打断"), I(33166, "add reverse line", "添加反向线"),
        I(33193, "penup to pendown", "空跑改成切割"), I(33220, "similar circle", "近似圆"), SEP,
        I(33449, "close to 0 0", "贴近(0,0)"), I(33202, "close to laser", "贴近激光点"),
        I(33203, "close to laser2", "贴近激光点2"), I(33204, "close to laser3", "贴近激光点3"),
        I(33205, "close to laser4", "贴近激光点4"), I(33216, "close to laser5", "贴近激光点5"),
        I(33335, "to last laser pos", "到上次激光点位置"),
    E,
    S("set order", "手动排序"),
        I(32777, "place first", "放到最前"), I(32778, "forward", "向前"), I(32779, "backward", "向后"),
        I(32780, "place last", "放到最后"), I(33209, "set sequence", "设置序号"),
    E,
    S("rotate/mirror", "旋转/镜像"),
        I(32874, "mirror X", "X镜像"), I(32875, "mirror Y", "Y镜像"),
        I(32787, "rotate left  [s]", "向左旋转  [s]"), I(32788, "rotate right  [f]", "向右旋转  [f]"),
        I(32964, "rotate left 90  [w]", "向左旋转90度  [w]"), I(32911, "rotate right 90  [r]", "向右旋转90度  [r]"),
        X(33324, "perspective", "透视变换"),
    E,
    S("adjust error", "补偿刀具误差"),
        I(32783, "offset left", "向左偏移"), I(32784, "offset right", "向右偏移"), SEP,
        I(33111, "no overcut1", "不过切1"), I(33112, "no overcut2", "不过切2"),
        I(33526, "no overcut3", "不过切3"), SEP,
        I(33089, "curve overcut2", "曲线过切2"), I(33116, "do forward cut2", "刀刃超前补偿2"),
        I(33152, "do backward cut2", "刀刃滞后补偿2"),
    E, SEP,
    I(32772, "inverse   [F7]", "起点终点反向   [F7]"), SEP,
    I(33062, "copy here", "原位复制"), I(32966, "copy and offset in", "复制并向内偏移"),
    I(32967, "copy and offset out", "复制并向外偏移"), SEP,
    I(57643, "undo", "撤销"), I(57635, "delete", "删除"), I(57644, "redo", "重做"), SEP,
    I(33126, "dash", "虚线"), I(33127, "dash2", "虚线2"), SEP,
    I(33301, "reverse order in union", "组合内反序"), I(32924, "separate", "打散"), I(32917, "union", "组合"),
    E,

    S("Industry", "各行业功能"),
    S("mark line", "标记线"),
        I(33397, "SP7 copy to SP4", "SP7复制成SP4"), I(33399, "mirror all X", "整版X镜像"),
        I(33208, "add 4 circle", "四个角加上圆"), I(33133, "get span long", "取跨度长的"),
        I(33033, "add 4 corner", "四个角加上直角"), I(33032, "get cross", "取十字"),
        I(33000, "same circle to SP7", "相同的圆都改成SP7"), I(33187, "cross to circle", "十字改成圆"),
        I(33415, "query mark pos from machine", "从机器读取mark位置"),
        I(33468, "query camera pos from machine", "从机器读取相机位置"),
        I(33454, "cut mark sp7", "切割SP7的mark"), I(33487, "reduce SP7 mark", "减少多余mark点"),
    E, SEP,
    S("milling", "铣刀切割"),
        I(32789, "slot", "开槽"), I(33452, "fill hole", "填充孔"), I(33484, "difference", "求差"),
        I(33522, "intersection", "求交"), SEP,
        I(32785, "add frame", "添加外框"), I(32891, "add concave", "添加凹槽"), SEP,
        I(32893, "break cross", "交叉处打断"),
    E, SEP,
    S("clothing", "服装行业"),
        I(33350, "is select nc hole", "是否选出孔位"), I(33351, "is select nc text", "是否选出文字线条"),
        I(33355, "is part tail I notch", "是否分开尾部 I 剪口"),
        I(33347, "is show nc label", "是否显示nc文件的尺码标识"),
        I(33441, "GBR hole SP dia", "GBR孔的笔号和直径"), I(33442, "GBR line SP", "GBR线条的笔号"),
    E, SEP,
    S("other tools", "其他配套软件"),
        I(33380, "mark_win64", "mark定位软件"), SEP, I(33382, "projector 1", "投影软件1"), SEP,
        I(33386, "img2outline", "图片转轮廓"),
    E, SEP,
    S("other", "其他行业"),
        I(33433, "execute txt", "执行txt文件"), SEP, I(33393, "part SP", "按尺寸分笔号"), SEP,
        I(33520, "set camera IP", "设置相机IP"), I(33470, "set bmp work rect", "设置图片幅面"),
        I(33472, "bmp rotate type", "图片旋转方式"), I(33467, "bmp show style", "图片显示方式"),
    E,
    I(33528, "exe operate list", "执行操作列表"), I(33529, "exe operate list dlg", "执行操作列表对话框"), SEP,
    I(33504, "select industry", "选择行业"), SEP,
    I(33214, "curtain", "窗帘"), I(33225, "curtain2", "窗帘2"), I(33521, "curtain3", "窗帘3"),
    I(33407, "add size", "添加尺寸"), I(33413, "import text", "导入文字"), SEP,
    I(33150, "extend track", "延长轨迹"), SEP,
    I(32782, "extend end", "延长终点"), I(32781, "extend start", "延长起点"),
    I(32910, "extend start end", "延长起点和终点"), I(33196, "extend end 2", "延长终点2"),
    I(33020, "extend start end 2", "延长起点和终点2"), SEP,
    I(33228, "pick center", "取中心点"), I(33229, "recenter", "重新居中"), SEP,
    I(32790, "offset in", "向内偏移"), I(32791, "offset out", "向外偏移"),
    E,

    S("View", "视图"),
    I(32792, "simulate", "模拟加工"), SEP,
    I(32793, "show sequence", "显示顺序编号"), I(33259, "show seq in center", "在中心点显示序号"),
    I(33302, "show sequence 2", "显示样片内部序号"), SEP,
    I(33151, "show piece rect", "显示样片长宽"), I(32880, "show pen up", "显示空跑路径"),
    I(33493, "anti aliasing", "抗锯齿方式显示线条"), I(33168, "show grad", "显示网格"),
    I(33353, "is fill closed outer", "是否填充封闭外框"), SEP,
    I(32794, "show start", "显示起点/下刀点"), SEP,
    I(32904, "show end", "显示节点"), SEP,
    I(33139, "sync projector", "同步到投影软件"), SEP,
    I(33142, "sync cursor", "同步鼠标到投影软件"), SEP,
    I(33189, "projector config...", "投影配置..."), SEP,
    I(33340, "preview run index", "预览轨迹"), SEP,
    I(33070, "show run index", "显示加工轨迹"), SEP,
    I(33131, "select worked", "选择已加工的"), SEP,
    I(33050, "is feedback", "是否显示触摸屏信息"),
    E,

    S("Machine", "机器操作"),
    I(33479, "label type config", "标签类型设置"), I(33510, "label other config", "标签其他设置"),
    I(33514, "prefix suffix", "前缀后缀"), I(33537, "label IP", "标签打印机IP"),
    I(33481, "label test", "标签测试"), SEP,
    I(33512, "text add piece size", "文字后面加上样片尺寸"), I(33508, "text behind", "文字靠后"),
    I(33509, "text behind corner", "文字靠后面角上"), I(33516, "text center", "文字居中"), SEP,
    I(33475, "label", "贴标签"), I(33477, "label and cut", "贴标签并切割"),
    I(33482, "label and cut continue", "贴标签并连续切割"), SEP, SEP,
    I(33506, "print config", "打印设置"), I(33241, "print", "打印"), I(33245, "cut", "切割"),
    I(33243, "print and cut", "打印并切割"), I(33336, "print+cut++", "连续打印切割"), SEP,
    I(33501, "one page continue", "单页连续切割"),
    E,

    S("Page", "分页"),
    I(32906, "next page", "下一页"), SEP, I(32908, "first page", "第一页"), SEP,
    I(33251, "show page msg", "显示分页信息"), X(33236, "test", "测试"),
    I(33437, "read page msg", "读取分页信息"), X(33411, "send file name string", "发送文件名"),
    I(33372, "restart page", "重新开始分页"), SEP,
    I(33258, "open page", "是否开启分页"), I(32907, "send only this page", "只发送当前页"),
    I(33536, "non send next page", "单页连版时不发送下一版"), SEP,
    I(33253, "adjust last page", "是否最后一版对齐"), I(33422, "is only closed", "是否最后一版只算封闭线条"),
    I(33424, "is next page prior", "是否优先分配给下一版"), SEP,
    I(33109, "add endline X2", "添加两条裁断线"), SEP,
    I(33296, "auto add line", "是否自动增加裁断线"), SEP,
    I(33073, "show headpos", "显示机头位置"), SEP,
    I(33239, "do dot", "打点"), SEP,
    E,

    S("Draw", "按坐标画图"),
    I(33338, "is draw to end", "是否画到最后"), SEP,
    S("other draw", "其他画图"),
        X(33540, "pipe1", "管道1"), X(33541, "pipe2", "管道2"),
    E,
    I(32901, "line  [L]", "直线  [L]"), I(32957, "rectangle  [j]", "矩形  [j]"),
    I(32955, "round rect  [a]", "圆角矩形  [a]"), I(32963, "circle/ellipse  [y]", "圆/椭圆  [y]"),
    I(33513, "ellipse2 for select", "选中的加椭圆"), I(32903, "arc", "圆弧"), I(33200, "arc2", "圆弧2"),
    I(33199, "draw polygon", "画多边形"), I(33358, "trapezoid", "梯形"), I(33409, "Archimedes", "阿基米德螺线"), SEP,
    I(32959, "table1  [t]", "桌面1  [t]"), I(32960, "table2", "桌面2"), I(32961, "table3", "桌面3"),
    X(33158, "box1", "盒子1"), X(33159, "box2", "盒子2"), X(33256, "line1", "直线1"), X(33418, "grad3", "刻度3"), SEP,
    I(33141, "projector grad", "投影刻度"), I(33143, "grad", "刻度"), SEP,
    I(32970, "change start pos", "改变起点位置"), I(32971, "change mid pos", "改变中心位置"), SEP,
    I(32969, "change size", "改变尺寸"),
    E,

    S("Info", "图形信息"),
    I(32806, "graph info [h]", "显示图形信息 [h]"), SEP,
    I(33234, "show area", "显示面积"), I(57664, "is send several", "是否一台电脑发给多台机器"),
    I(33543, "delete after send", "是否发送后删除"), I(33390, "is drag move  [F5]", "是否可以拖动选中的  [F5]"), SEP,
    I(33374, "is run next page", "是否正在单页连版"), I(33376, "is nonovercuted", "是否已经补偿过了刀刃超前或滞后"),
    I(33377, "is offseted", "是否已经补偿过了左右或内外偏移"), SEP,
    I(33439, "is few send near", "是否图形比较少就只给一个横梁"), I(33370, "select this page", "选择当前页"), SEP,
    I(33064, "select head1", "选择机头1的"), I(33067, "send to head1", "发送给机头1"),
    I(33076, "select and send to 1", "选择并发送给机头1"), SEP,
    I(33065, "select head2", "选择机头2的"), I(33068, "send to head2", "发送给机头2"),
    I(33077, "select and send to 2", "选择并发送给机头2"), SEP,
    I(33400, "select head3", "选择机头3的"), I(33401, "send to head3", "发送给机头3"),
    I(33402, "select and send to 3", "选择并发送给机头3"), I(33403, "select head4", "选择机头4的"),
    I(33404, "send to head4", "发送给机头4"), I(33405, "select and send to 4", "选择并发送给机头4"), SEP,
    I(33079, "all send near", "全部发给近的机头"), SEP,
    I(33395, "sel close to axis and send", "选中的贴近坐标轴并发送"),
    E,

    S("Status", "操作模式"),
    I(32795, "select", "选择模式"),
    S("other status", "其他操作模式"),
        I(33197, "draw line2", "画横线竖线"), I(33356, "line sorting", "按与直线交点排序"),
        I(33174, "oblique corner", "节点处倒斜角"), I(33173, "square corner", "节点处倒直/方角"),
        I(32802, "move X", "只是X方向移动"), I(32803, "move Y", "只是Y方向移动"),
        I(33517, "click sort", "单击排序"), I(33518, "layout", "手工排料"),
    E,
    I(32796, "measure", "测量"), I(33465, "measure degree", "测量角度"), I(32851, "draw line", "画直线"),
    I(33450, "draw polyline", "画多段线"), I(33485, "machine draw polyline", "机器机头画多段线"),
    I(33101, "draw circle", "添加圆"), I(32899, "draw half circle", "添加半圆"), I(32882, "text", "文字"),
    I(33305, "size mark", "加码齿"), SEP,
    I(32798, "round corner", "节点处倒圆角"), I(32800, "extend to cross", "单端延伸到交点"),
    I(33322, "extend to cross 2", "两端延伸到交点"), SEP,
    I(32799, "change start", "改变起点/下刀点"), I(32797, "break end", "节点处打断"),
    I(32804, "break on line", "中间任意位置打断"), I(32805, "delete line/pen up", "删掉线段/变成空跑"),
    I(33002, "delete point", "删除节点"), I(33003, "add point", "增加节点"), I(33104, "change point", "改变节点"), SEP,
    I(32801, "move  [m]", "移动  [m]"), I(32840, "copy", "复制"), I(33388, "rotate", "旋转"),
    E,

    S("Optimize", "优化整版图形"),
    I(32807, "read monitor dir", "读取监控目录"), SEP,
    I(32808, "send to machine  [z]", "发送到机器  [z]"),
    S("other optimize", "其他优化操作"),
        I(33035, "break long", "断开长条"), I(33036, "break on workrect x", "在幅面X处断开"),
        I(33248, "half break long", "长条对半断开"), I(33183, "break at up", "在空跑处打断"),
        I(33535, "break at vertex", "在节点处打断"), I(33022, "union same dist", "组合相同长度的"),
        I(33040, "colline", "共线合并"), I(33044, "del repeat pline", "删除重复线条"),
        I(32838, "order SP", "按笔号排序"), I(33156, "incline x", "X方向倾斜"),
        I(33191, "insert mid", "插入中间点"), I(33161, "sorting tools", "排序工具"),
        I(33367, "close to axis 2", "贴近坐标轴2"), I(33391, "incline y", "Y方向倾斜"),
    E, SEP,
    S("notch", "剪口处理"),
        I(33048, "part V notch to I", "分开V剪口并改成I"), I(32989, "part V notch", "分开V剪口"),
        I(33172, "part V and outward", "分开V剪口并向外"), I(32992, "V --> I", "V剪口改成I剪口"),
        I(33341, "V-->V", "V剪口改成V剪口"), I(33162, "resize V notch", "改变V剪口大小"),
        I(33118, "round V notch", "V剪口倒圆"), I(33473, "invert V notch", "V剪口反向"), SEP,
        I(33053, "part U notch to I", "分开U剪口并改成I"), I(33051, "part U notch", "分开U剪口"),
        I(33052, "U --> I", "U剪口改成I剪口"), I(33298, "U --> V", "U剪口改成V剪口"), SEP,
        I(33056, "part T notch to I", "分开T剪口并改成I"), I(33054, "part T notch", "分开T剪口"),
        I(33055, "T --> I", "T剪口改成I剪口"), I(33297, "T --> V", "T剪口改成V剪口"), SEP,
        I(33058, "break I notch tail", "I剪口尾部断开"), I(33059, "break I notch head", "I剪口头部断开"),
        I(33299, "I --> V", "I剪口改成V剪口"), I(33460, "move I notch", "移动I剪口"), SEP,
        I(33135, "break outward", "向外断开"), I(33294, "notch dialog", "剪口处理工具"),
    E,
    S("change start", "改变封闭图形下刀点"),
        I(33007, "line mid", "线段中间"), I(33008, "line start", "线段起点"), I(33009, "line end", "线段终点"),
        I(33394, "line mid2", "线段中间2"), I(33455, "sharp", "最尖的角"), I(33456, "near corner", "靠近角点"), SEP,
        I(33010, "left", "左"), I(33011, "down", "下"), I(33012, "right", "右"), I(33013, "up", "上"), SEP,
        I(33014, "left down", "左下"), I(33015, "right down", "右下"), I(33016, "right up", "右上"),
        I(33017, "left up", "左上"),
    E,
    S("zoom/rotate", "整体缩放/旋转"),
        I(32809, "zoom XY", "XY缩放"), I(32985, "zoom X", "X缩放"), I(32986, "zoom Y", "Y缩放"),
        I(32983, "rotate 90", "整版左转90度"), I(32984, "rotate -90", "整版右转90度"),
        I(33107, "exchange XY", "交换XY"),
    E,
    S("sorting in piece", "对样片内部排序"),
        I(33047, "left and near", "靠左并就近"), I(33025, "near prior", "就近优先"),
        I(33249, "max left prior", "最左优先"), I(33489, "max right", "最右优先"),
        I(33046, "min left prior", "左边最小优先"), I(33260, "short prior", "短的优先"),
        I(33300, "min down prior", "下边最小优先"), I(33443, "minY down+near", "Y最小向下并就近"),
        I(33315, "center prior", "中心优先"), I(33316, "inner prior", "内部优先"),
        I(33343, "max down prior", "最下优先"), I(33488, "maxY up", "Y最大向上"), SEP,
        I(33177, "order SP in piece", "样片内按笔号排序"), I(33178, "order SP(inverted)", "样片内按笔号倒序"),
        I(33319, "define SP order", "自定义笔号顺序"),
    E,
    S("special", "特殊行业优化"),
        I(33030, "sorting bar", "条形排序"), I(33261, "sorting bar2", "条形排序2"),
        I(33195, "link same gap", "连接相同间隙"), I(32909, "link short", "连接短线"),
        I(33328, "direction -", "单方向切割"), I(33333, "del same XY span", "删除XY跨度相同的"),
        I(33417, "zoom short", "缩短短线"), I(33420, "only closed", "只保留封闭图形"),
        I(33428, "short line to circle", "短线改成圆"), I(33430, "insert curve point", "插入曲线点"),
        I(33181, "horizontal first", "水平优先"), I(33448, "shrink short closed", "收缩短的封闭图形"),
    E,
    S("smooth", "平滑处理"),
        I(33061, "mean smooth", "小线段滤波平滑"), I(33215, "insert smooth point", "添加平滑过渡点"),
        I(33224, "round smooth", "倒圆角平滑"), I(33344, "form long line", "拟合成长直线"),
        I(33330, "form arc", "多段线拟合成圆弧"), I(33326, "smash arc", "圆弧打碎成多段线"),
        I(33360, "del Z shape", "删除 Z 形状节点"), I(33362, "del sharp corner", "删除小尖角"),
    E,
    S("do overcut", "处理过切"),
        I(33114, "do forward cut", "刀刃超前补偿"), I(33153, "do backward cut", "刀刃滞后补偿"),
        I(33085, "straight", "拉直"), I(33087, "curve overcut", "曲线过切"),
        I(33232, "sharp groove", "方向凹槽变尖"), I(33247, "find overcut line", "查找过切线"),
        I(33365, "cut outward", "向外切割"), I(33384, "do offset", "执行偏移"),
        I(33458, "toward sharp", "朝向尖角"), I(33495, "reverse cut", "反向切割"),
        I(33497, "reverse cut 2", "反向切割2"), I(33523, "shorten cut", "缩短切割"),
    E,
    I(33038, "separate all", "全部打散"), I(32919, "make piece", "全部取片"), SEP,
    I(32810, "delete near points", "删除临近点"), I(32987, "delete line mid", "删除无效中间点"),
    I(32811, "delete isolate", "删除孤立线"), I(33042, "delete overlap line", "删除覆盖线"),
    I(32771, "merge linked", "合并相连的"), I(32914, "merge near", "合并临近的"), SEP,
    I(33082, "clockwise", "改成顺时针"), I(33083, "anticlockwise", "改成逆时针"),
    I(32813, "left prior", "靠左优先"), I(32812, "near prior", "就近优先"), SEP,
    I(32814, "close to axis  [c]", "贴近坐标轴  [c]"), SEP,
    I(32815, "config...  [p]", "优化配置...  [p]"),
    E,
};

// Items whose language-3 key is not their English caption; "" shows the English caption as
// it is, with no lookup.
const std::map<int, const char*> kKeys = {
    {32773, "optimize"},         {33342, "save as old pce"},  {32997, "autoCad select mode"},
    {33292, "add select"},       {33257, "piece select mode"}, {32787, "rotate left"},
    {32788, "rotate right"},     {32964, "rotate left 90"},   {32911, "rotate right 90"},
    {32772, "inverse"},          {32901, "line"},             {32957, "rectangle"},
    {32955, "round rect"},       {32963, "circle/ellipse"},   {32959, "table1"},
    {32806, "graph info"},       {33390, "is drag move"},     {32801, "move"},
    {32808, "send to machine"},  {32992, ""},                 {33052, ""},
    {33298, ""},                 {33055, ""},                 {33297, ""},
    {33299, ""},                 {33443, "minY down and near"}, {32814, "close to axis"},
    {32815, "config..."},
};

}  // namespace

// Hands out the list itself, not a copy, in menu order with the separators and end entries
// included. The list is filled while the program's static objects are built, so code that runs
// during another file's static initialisation cannot count on finding it filled.
const std::vector<MenuEntry>& menu_entries() { return kEntries; }

// Finds a command's entry by a linear scan from the top of the menu. The pointer leads into the
// constant list, so it stays valid while the program runs and the caller must not free it.
const MenuEntry* menu_find(int id) {
    // The kind is tested as well as the id because submenus, separators and end entries all carry
    // id 0; without it, a search for 0 would return the File submenu.
    for (const MenuEntry& m : kEntries)
        if (m.kind == MenuKind::item && m.id == id) return &m;
    // An id that is not in the menu gives null, which callers have to test for, as
    // menu_command_name does.
    return nullptr;
}

namespace {

// The framework's standard commands keep their resource captions: a mnemonic, and after a tab
// the accelerator that runs the command from the keyboard in every language.
const std::map<int, const char*> kStandardCaptions = {
    {57600, "新建 new(&N)\tCtrl+N"},        {57601, "打开 open(&O)...\tCtrl+O"},
    {57603, "保存为pce save as pce(&S)\tCtrl+S"}, {57604, "另存为arr save as arr(&A)..."},
    {57635, "删除 delete(&T)\tCtrl+X"},     {57643, "撤消 undo(&U)\tCtrl+Z"},
};

}  // namespace

// Builds the caption that stands when no language-specific one applies, and the one
// menu_command_name falls back on when menu_item_caption returns false. It does not depend on the
// current language, which is why menu_accelerator can read the shortcut from it.
std::string menu_resource_caption(const MenuEntry& m) {
    // The fixed captions come first because they hold what the entry table lacks, the mnemonic and
    // the accelerator text. For 57600 the result is the full string with "(&N)", a tab and
    // "Ctrl+N", not the table's two short captions joined. The kind test limits this to real
    // commands.
    if (auto it = kStandardCaptions.find(m.id); m.kind == MenuKind::item && it != kStandardCaptions.end())
        return it->second;
    // Compares the text and not the pointers. When both languages read the same, joining them
    // would only double the word: SP0 stays "SP0" and does not become "SP0 SP0". Separators and
    // end entries also leave here, with an empty string.
    if (std::strcmp(m.zh, m.en) == 0) return m.en;
    // Chinese goes first, then one space, then English, so 32842 gives "反选 invert select". Any
    // bracketed key hint appears twice in such a caption, once per language; menu_command_name
    // strips both.
    return std::string(m.zh) + " " + m.en;
}

// Gives the shortcut text of an item, such as "Ctrl+N" for 57600, or an empty string when it has
// none.
std::string menu_accelerator(const MenuEntry& m) {
    // The shortcut must be read from the resource caption, because the entry table's own captions
    // contain no tab. Reading the caption of the current language instead would lose the shortcuts
    // in languages 1 and 2.
    std::string c = menu_resource_caption(m);
    // Only a tab marks an accelerator. A hint in square brackets, such as "[F4]" in the caption of
    // 32997, is plain caption text and is not reported here.
    size_t tab = c.find('\t');
    // The test for npos has to come first: npos + 1 wraps round to 0, and a caption without a tab,
    // such as that of 57604, would be returned whole as if it were a shortcut.
    return tab == std::string::npos ? "" : c.substr(tab + 1);
}

// Gives the text under which an item is looked up in language 3. The map is needed where the
// caption carries a key hint or is worded differently from its key: 32773 shows "optimize  [o]"
// but is looked up as "optimize", and 33443 shows "minY down+near" but is looked up as "minY down
// and near".
std::string menu_item_key(const MenuEntry& m) {
    // The map is keyed by id, so changing an item's id means changing it here too; otherwise the
    // lookup silently falls back to the English caption with its hint.
    auto it = kKeys.find(m.id);
    // An empty result is a real map value meaning that no lookup is wanted, not a failure. A
    // caller has to check for it before passing the key on, as menu_item_caption does.
    return it == kKeys.end() ? m.en : it->second;
}

// Chooses an item's caption for the current language. True means *out has been set; false means
// *out was left untouched and the resource caption applies, so a caller must test the result
// before using the string. The pointer is written without a check and must not be null.
bool menu_item_caption(const Cengine& e, const MenuEntry& m, std::string* out) {
    // An item without a handler keeps its resource caption, but in the operator's language: a
    // Chinese window shows no English-only item.
    if (!m.handler) {
        // In language 0 the resource caption already shows both languages, so there is nothing to
        // replace. Every other value gets a single language: Chinese for 1 and English for the
        // rest, 3 included.
        if (e.m_language == 0) return false;
        *out = e.m_language == 1 ? m.zh : m.en;
        // Returning here keeps items without a handler away from the switch below, where language
        // 3 would look them up by key.
        return true;
    }
    // For items with a handler, languages 1 and 2 take the table's captions as they are, key hints
    // included, and 3 goes by key. Captions set from the table carry neither mnemonic nor tab
    // text, even for the standard commands.
    switch (e.m_language) {
    case 1: *out = m.zh; return true;
    case 2: *out = m.en; return true;
    case 3: {
        // The map is searched here directly because two cases must be told apart: an id that is
        // missing is looked up by its English caption, while an id with an empty key skips the
        // lookup. So 32992 shows "V --> I" unchanged, whereas 33341, which is not in the map, has
        // "V-->V" looked up.
        auto it = kKeys.find(m.id);
        if (it != kKeys.end() && !*it->second) *out = m.en;
        else *out = e.lang_menu(menu_item_key(m));
        // The result counts as set whichever of the two branches filled it, so in language 3 an
        // item with a handler never falls back to the resource caption.
        return true;
    }
    // Language 0 and any unknown value keep the resource caption and leave *out alone.
    default: return false;
    }
}

// Turns a command id into a plain name in the current language, without shortcuts, key hints or
// dots. In language 0, 32773 starts as "执行勾选的优化  [o] optimize  [o]" and comes out as "执行勾选的优化
// optimize".
std::string menu_command_name(const Cengine& e, int id) {
    const MenuEntry* m = menu_find(id);
    // An id with no entry gives an empty name, so a caller can tell an unknown command without a
    // separate search.
    if (!m || m->kind != MenuKind::item) return "";
    std::string c;
    // A false result has left c empty, so the two-language caption is put in its place. This is
    // the normal path in language 0.
    if (!menu_item_caption(e, *m, &c)) c = menu_resource_caption(*m);
    // The accelerator has to go before the loop below, which would otherwise keep the tab and the
    // text after it. Without a tab, find returns npos and substr keeps the whole caption.
    c = c.substr(0, c.find('\t'));
    // Language 0 shows both languages, each with its key: every "[key]", mnemonic and "..."
    // goes, and the spaces left close up.
    std::string name;
    // Walks the caption byte by byte and copies only what is kept. The tests look at the
    // neighbours in c and not in name, so characters already dropped still count when the next one
    // is judged.
    for (size_t i = 0; i < c.size(); ++i) {
        // Jumps to the closing bracket, and the loop's own step then moves past it, so the whole
        // "[key]" disappears. A '[' with no ']' after it fails this test and is copied as an
        // ordinary character.
        if (c[i] == '[' && c.find(']', i) != std::string::npos) i = c.find(']', i);
        else if (c[i] == '&' || (c[i] == '.' && ((i + 1 < c.size() && c[i + 1] == '.') || (i > 0 && c[i - 1] == '.'))))
            continue;
        else if (c[i] != ' ' || (!name.empty() && name.back() != ' ')) name += c[i];
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // The last space was trimmed just above because the loop keeps one space before a bracket:
    // "config...  [p]" leaves "config " after the loop and "config" here.
    return name;
}

// Sets a submenu's caption under the same contract as menu_item_caption, where false leaves the
// current caption standing. The exception is recognised by its English text because submenus have
// no id, so renaming "other draw" in kEntries would quietly switch it off.
bool menu_submenu_caption(const Cengine& e, const MenuEntry& m, std::string* out) {
    // The Draw menu's "other draw" keeps its caption in language 3.
    if (e.m_language == 3 && std::strcmp(m.en, "other draw") == 0) return false;
    // Submenus have no entry in kKeys, so the English caption itself goes to the engine, together
    // with the Chinese one, and the engine's answer is passed back unchanged.
    return e.lang_menu_caption(m.en, m.zh, out);
}

// Gives the caption of a menu bar entry by its position from 0 to 10. In languages 1 and 2 it
// comes from kTopMenus with the padding spaces, not from the shorter text of the matching submenu
// entry in kEntries.
bool menu_top_caption(const Cengine& e, int position, std::string* out) {
    // 10 is the last index of the eleven-row table, so this limit has to move with its size. A
    // position outside it returns false and leaves *out alone.
    if (position < 0 || position > 10) return false;
    const TopMenu& t = kTopMenus[position];
    // Language 0 and unknown values end in the default branch, which reports that nothing was set,
    // so the existing caption stays.
    switch (e.m_language) {
    case 1: *out = t.zh; return true;
    case 2: *out = t.en; return true;
    // The row's own key is used here instead of its English caption, since the two differ for
    // Machine.
    case 3: *out = e.lang_menu(t.key); return true;
    default: return false;
    }
}

namespace {

// Check marks that show a switch: checked while the switch is non-zero, or equals 1 where
// the menu says so.
struct SwitchMark {
    // The command whose menu item carries the mark; menu_checked uses the first row with this id,
    // so a second row for it would have no effect.
    int id;
    // Names a field of the engine without tying the row to one engine object; menu_checked applies
    // it to the engine it is given. It can point only at plain int fields, which is why the run
    // display, read through load(), is handled outside the table.
    int Cengine::*member;
    // Matters only for values other than 0 and 1. With 2 in the field, a row with true shows no
    // mark and a row with false shows one.
    bool equals_one;
};

// Adding a row is enough to give a command a check mark, as menu_checked needs no further code.
// Commands that choose an edit mode belong in kModeCommands instead, because a row here is found
// first and would hide the mode.
const SwitchMark kSwitchMarks[] = {
    {32855, &Cengine::m_add_file, false},
    {33426, &Cengine::m_copy_add, false},
    {33499, &Cengine::m_layout_vertical, false},
    {33237, &Cengine::m_show_machine_window, false},
    {32884, &Cengine::m_refine_select, false},
    {32997, &Cengine::m_cad_select, false},
    {33292, &Cengine::m_add_select, false},
    {33257, &Cengine::m_inside_click_select, false},
    {33000, &Cengine::m_same_circle_to_sp7, false},
    {33187, &Cengine::m_cross_to_circle, false},
    {33487, &Cengine::m_reduce_sp7_mark, false},
    {33350, &Cengine::m_select_nc_hole, false},
    {33351, &Cengine::m_select_nc_text, false},
    {33355, &Cengine::m_part_tail_i_notch, false},
    {33347, &Cengine::m_show_nc_label, false},
    {32793, &Cengine::m_show_sequence, true},
    {33259, &Cengine::m_center_sequence, false},
    {33302, &Cengine::m_show_inner_sequence, true},
    {33151, &Cengine::m_show_piece_rect, true},
    {32880, &Cengine::m_show_penup, false},
    {33493, &Cengine::m_antialias, false},
    {33168, &Cengine::m_show_grad, false},
    {33353, &Cengine::m_fill_closed_outer, false},
    {32794, &Cengine::m_show_start, true},
    {32904, &Cengine::m_show_nodes, true},
    {33139, &Cengine::m_sync_projector, false},
    {33142, &Cengine::m_sync_cursor, false},
    {33340, &Cengine::m_paging_mode, false},
    {33050, &Cengine::m_feedback, false},
    {33512, &Cengine::m_text_piece_size, false},
    {33508, &Cengine::m_text_behind, false},
    {33509, &Cengine::m_text_behind_corner, false},
    {33516, &Cengine::m_text_center, false},
    {33258, &Cengine::m_paging_on, false},
    {32907, &Cengine::m_one_page_send, true},
    {33536, &Cengine::m_non_send_next_page, false},
    {33253, &Cengine::m_adjust_last_page, false},
    {33422, &Cengine::m_last_page_closed_only, false},
    {33424, &Cengine::m_next_page_prior, false},
    {33296, &Cengine::m_auto_end_line, false},
    {33338, &Cengine::m_draw_to_end, false},
    {57664, &Cengine::m_send_to_several, false},
    {33543, &Cengine::m_delete_after_send, false},
    {33390, &Cengine::m_drag_move, false},
    {33374, &Cengine::m_conti_cutting, false},
    {33376, &Cengine::m_compensated, false},
    {33377, &Cengine::m_pen_offset_done, false},
    {33439, &Cengine::m_few_send_near, false},
    {33360, &Cengine::m_del_z_shape, false},
    {33362, &Cengine::m_del_sharp_corner, false},
    {33232, &Cengine::m_sharp_groove, false},
};

}  // namespace

// Edit mode of each mode command (array copy, mode 7, has none).
const std::pair<int, int> kModeCommands[31] = {
    {32795, 0},  {32801, 1},  {32805, 2},  {32797, 3},  {32802, 4},  {32803, 5},  {32851, 6},
    {32800, 8},  {32804, 9},  {32798, 10}, {32799, 11}, {32796, 12}, {32840, 13}, {32882, 14},
    {32899, 15}, {33002, 16}, {33003, 17}, {33101, 18}, {33104, 19}, {33173, 20}, {33174, 21},
    {33197, 22}, {33305, 23}, {33322, 24}, {33356, 25}, {33517, 26}, {33388, 27}, {33518, 28},
    {33450, 29}, {33465, 30}, {33485, 80},
};

// Gives the edit mode that a command selects, or -1 for a command that selects none. Mode 0 is a
// real mode, that of 32795, so callers must test for >= 0 and not for non-zero. The array's fixed
// size of 31 must match its rows: a larger one would add {0, 0} pairs, and id 0 would then count
// as mode 0.
int menu_edit_mode(int id) {
    for (const auto& [cmd, mode] : kModeCommands)
        if (cmd == id) return mode;
    // Array copy, 33019, ends here as well, since the table has no row for mode 7.
    return -1;
}

// Answers in three ways: 1 for checked, 0 for unchecked and -1 for a command that has no check
// mark at all. A caller that treats the result as a plain truth value would put a mark on every
// ordinary command.
int menu_checked(const Cengine& e, int id) {
    // This one has to be read through load() because another thread may change it meanwhile.
    if (id == 33070) return e.m_run_display.load() != 0;  // written by the worker's polls too
    for (const SwitchMark& s : kSwitchMarks) {
        if (s.id != id) continue;
        // Reads the field that the row names, in this engine. The dot in s.member binds tighter
        // than .*, so no brackets are needed.
        int v = e.*s.member;
        return s.equals_one ? v == 1 : v != 0;
    }
    // Reached only when no switch row matched the id.
    int mode = menu_edit_mode(id);
    // Mode commands behave like radio buttons: each has its own mode number, so at most one is
    // checked at a time. While mode 7 is active none of them is, because no row carries that
    // number.
    if (mode >= 0) return e.m_edit_mode == mode;
    return -1;
}

// Only undo and redo depend on the engine's state. Every other id is reported as enabled,
// including items without a handler and ids that are not in the menu, so true does not prove that
// a command exists.
bool menu_state_enabled(const Cengine& e, int id) {
    // Asks the engine on each call and stores nothing here, so the answer holds only for that
    // moment and has to be asked for again after an edit.
    if (id == 57643) return e.undo_available() != 0;
    if (id == 57644) return e.redo_available() != 0;
    return true;
}

#undef I
#undef X
#undef S
#undef E
#undef SEP
