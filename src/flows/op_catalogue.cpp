/*
 * Names the flow operations by number and supplies the texts shown for them. One constant table,
 * sorted by code, holds the English name, the Chinese name and a Chinese hint of each operation,
 * and find_op is the way into it. Two paths read it: fill_operation_list builds the numbered
 * entries of one category, with its own wording for some codes, while Cengine::op_name gives the
 * display name or the hint of a single code. The sub-flow codes 5001 to 5009 have no row in the
 * table, so both paths make their text before the lookup. Nothing here changes the tables; op_name
 * alone depends on engine state, namely the language and the sub flows' names.
 */
#include "flows/op_catalogue.h"

#include <algorithm>
#include <iterator>

#include "engine/engine.h"
#include "platform/text.h"

namespace vorn {

namespace {

// Ascending by code; 5001 to 5009 are left out (their names are the sub flows' names).
const op_info kOps[] = {
    {1001, "close to axis", "贴近坐标轴", ""},
    {1002, "delete overlap polyline", "删除重复线条", ""},
    {1003, "delete near points", "删除临近点", ""},
    {1004, "delete line mid points", "删除线段中间点", ""},
    {1005, "delete isolate points", "删除孤立点", ""},
    {1006, "merge near", "合并临近的", ""},
    {1007, "make piece", "取片(组合封闭图形内部所有线条)", ""},
    {1008, "delete overlap line", "删除覆盖线", ""},
    {1009, "collineation", "合并共线", ""},
    {1010, "anti clockwise", "逆时针加工", ""},
    {1011, "clockwise", "顺时针加工", ""},
    {1012, "left prior(max x)", "样片排序_先运行左边的(用右边点判断)", ""},
    {1013, "near prior(start)", "样片排序_下刀点近的优先", ""},
    {1014, "overcut_forward cut", "过切处理_补偿刀刃超前", ""},
    {1015, "overcut_straighten", "过切处理_下刀提刀处拉直", ""},
    {1016, "overcut_shorten", "过切处理_下刀提刀处缩短", ""},
    {1017, "break long", "断开长条", ""},
    {1018, "break at workrect", "幅面处线条都断开", ""},
    {1019, "mean smooth", "平滑_小线段滤波平滑", ""},
    {1020, "insert smooth points", "平滑_添加平滑过渡点", ""},
    {1021, "change start_long mid", "改下刀点_长直线中点", ""},
    {1022, "change start_long mid 2", "改下刀点_长直线中点(尖点下刀不改)", ""},
    {1023, "change start_sharp", "改下刀点_最尖点", ""},
    {1024, "change start_right down", "改下刀点_右下角", ""},
    {1025, "notch_V to I", "剪口处理_V变I", ""},
    {1026, "notch_V to I extend", "剪口处理_V变I并且延长", ""},
    {1027, "notch_U to I", "剪口处理_U变I", ""},
    {1028, "notch_U to I extend", "剪口处理_U变I并且延长", ""},
    {1029, "notch_T to I", "剪口处理_T变I", ""},
    {1030, "notch_T to I extend", "剪口处理_T变I并且延长", ""},
    {1031, "notch_I to V", "剪口处理_I变V", ""},
    {1032, "notch_U to V", "剪口处理_U变V", ""},
    {1033, "notch_T to V", "剪口处理_T变V", ""},
    {1034, "notch_round V", "剪口处理_V倒角", ""},
    {1035, "notch_resize V", "剪口处理_V改尺寸", ""},
    {1036, "notch_isolate V to V", "剪口处理_分体V变连体", ""},
    {1037, "separate all", "全部打散", ""},
    {1038, "left rotate 90", "向左旋转90度", ""},
    {1039, "right rotate 90", "向右旋转90度", ""},
    {1040, "sorting bar", "刀路先竖再横", ""},
    {1041, "sorting bar2", "刀路先竖再横(同一切割方向)", ""},
    {1042, "one direction -", "刀路往负方向割", ""},
    {1043, "half break long", "对半断开长条", ""},
    {1044, "insert line mid", "长直线插入中间点", ""},
    {1045, "shrink short to center", "短封闭线条收缩到中心点", ""},
    {1046, "delete Z shape", "删除Z形状节点", ""},
    {1047, "delete small sharp", "删除小尖角", ""},
    {1048, "zoom short line", "放大短线条", ""},
    {1049, "cut outward", "拐角处超样片外割", ""},
    {1050, "merge linked", "合并相连的", ""},
    {1051, "break at up", "提刀处打断", ""},
    {1052, "offset sp", "偏移笔号SP", ""},
    {1053, "same circle to SP7", "相同的圆改成SP7", ""},
    {1054, "cross to circle SP7", "十字改成圆SP7", ""},
    {1055, "sorting_zone down prior Z", "样片排序_区域按行分块从下到上Z形", ""},
    {1056, "sorting_zone left prior Z", "样片排序_区域按列分块从左到右Z形", ""},
    {1057, "sorting_zone down prior S", "样片排序_区域按行分块从下到上S形", ""},
    {1058, "sorting_zone left prior S", "样片排序_区域按列分块从左到右S形", ""},
    {1059, "sorting_left prior(min x)", "样片排序_先运行左边的(用左边点判断)", ""},
    {1060, "sorting_right prior(min x)", "样片排序_先运行右边的(用左边点判断)", ""},
    {1061, "sorting_down prior (max y)", "样片排序_先运行下面的(用上面点判断)", ""},
    {1062, "sorting_up prior (min y)", "样片排序_先运行上面的(用下面点判断)", ""},
    {1063, "inner sorting_near", "样片内排序_下刀点近的优先", ""},
    {1064, "inner sorting_minX left", "样片内排序_最小值左边的优先(左到右)", ""},
    {1065, "inner sorting_minX left+near", "样片内排序_最小值左边的优先兼顾近的(左到右)", ""},
    {1066, "inner sorting_maxX left", "样片内排序_最大值左边的优先(左到右)", ""},
    {1067, "inner sorting_short prior", "样片内排序_短线优先", ""},
    {1068, "inner sorting_minY down", "样片内排序_最小值下边的优先(下到上)", ""},
    {1069, "inner sorting_center prior", "样片内排序_离样片中心近的优先", ""},
    {1070, "inner sorting_include prior", "样片内排序_被包含的优先(内到外)", ""},
    {1071, "inner sorting_maxY down", "样片内排序_最大值下边的优先(下到上)", ""},
    {1072, "inner sorting_min SP", "样片内排序_笔号SP小的优先(升序)", ""},
    {1073, "inner sorting_max SP", "样片内排序_笔号SP大的优先", ""},
    {1074, "inner sorting_minY down+near", "样片内排序_最小值下边的优先兼顾近的(下到上)", ""},
    {1075, "inner sorting_maxY up", "样片内排序_最大值上边的优先(上到下)", ""},
    {1076, "inner sorting_maxX right", "样片内排序_最大值右边的优先(右到左)", ""},
    {1077, "change start_left down", "改变下刀点_左下角", ""},
    {1078, "change start_right up", "改变下刀点_右上角", ""},
    {1079, "change start_left up", "改变下刀点_左上角", ""},
    {1080, "change start_left", "改变下刀点_最左边", ""},
    {1081, "change start_down", "改变下刀点_最下面", ""},
    {1082, "change start_right", "改变下刀点_最右边", ""},
    {1083, "change start_up", "改变下刀点_最上面", ""},
    {1084, "change start_long line start", "改变下刀点_长直线下刀点", ""},
    {1085, "change start_long line end", "改变下刀点_长直线提刀点", ""},
    {1086, "change start_nearby corner", "改变下刀点_附件拐角点(提刀点)", ""},
    {1087, "link short gap", "连接短的缺口", ""},
    {1088, "link same dist gap", "连接固定长度的缺口", ""},
    {1089, "incline X", "左右倾斜", ""},
    {1090, "incline Y", "上下倾斜", ""},
    {1091, "notch_break I tail", "剪口处理_断开分段I剪口尾", ""},
    {1092, "notch_break I head", "剪口处理_断开分段I剪口头", ""},
    {1093, "notch_move I", "剪口处理_挪动I剪口位置", ""},
    {1094, "zoom", "缩放整版图形", ""},
    {1095, "form long line", "平滑_拟合长直线", ""},
    {1096, "form arc", "平滑_拟合圆弧并打散", ""},
    {1097, "exe config optimize", "执行配置选项的优化(照顾旧习惯)", ""},
    {1098, "break at vertex", "节点处全部打断", ""},
    {2001, "clear select", "取消所有选择", ""},
    {2002, "select all", "全选", ""},
    {2003, "invert select", "反选(把没选中的变成选中)", ""},
    {2004, "select in selected", "在选中的里面继续选", ""},
    {2005, "select SP0", "选择笔号SP0", ""},
    {2006, "select SP1", "选择笔号SP1", ""},
    {2007, "select SP2", "选择笔号SP2", ""},
    {2008, "select SP3", "选择笔号SP3", ""},
    {2009, "select SP4", "选择笔号SP4", ""},
    {2010, "select SP5", "选择笔号SP5", ""},
    {2011, "select SP6", "选择笔号SP6", ""},
    {2012, "select SP7", "选择笔号SP7", ""},
    {2013, "select SP8", "选择笔号SP8", ""},
    {2014, "select SP9", "选择笔号SP9", ""},
    {2015, "select SP10", "选择笔号SP10", ""},
    {2016, "select SP11", "选择笔号SP11", ""},
    {2017, "select SP12", "选择笔号SP12", ""},
    {2018, "select SP13", "选择笔号SP13", ""},
    {2019, "select SP14", "选择笔号SP14", ""},
    {2020, "select SP15", "选择笔号SP15", ""},
    {2021, "select SP16", "选择笔号SP16", ""},
    {2022, "select SP17", "选择笔号SP17", ""},
    {2023, "select SP18", "选择笔号SP18", ""},
    {2024, "select SP19", "选择笔号SP19", ""},
    {2025, "select long_span", "选长线条_按跨度", ""},
    {2026, "select long_length", "选长线条_按总长度", ""},
    {2027, "select short_span", "选短线条_按跨度", ""},
    {2028, "select short_length", "选短线条_按总长度", ""},
    {2029, "select closed", "选封闭线条", ""},
    {2030, "select closed long", "选封闭长线条", ""},
    {2031, "select long outer", "选封闭长外框", ""},
    {2032, "select inner", "选内部线", ""},
    {2033, "select anti clockwise", "选逆时针的线条", ""},
    {2034, "select clockwise", "选顺时针线条", ""},
    {2035, "select notch_I", "选剪口_分体I", ""},
    {2036, "select notch_T", "选剪口_分体T", ""},
    {2037, "select notch_V", "选剪口_分体V", ""},
    {2038, "select horizontal", "选横向的", ""},
    {2039, "select vertical", "选竖向的", ""},
    {2040, "select short segment", "选短的孤立线段", ""},
    {2041, "select X start small", "选X起点小的", ""},
    {2042, "select X end small", "选X终点小的", ""},
    {2043, "select Y start small", "选Y起点小的", ""},
    {2044, "select Y end small", "选Y终点小的", ""},
    {2045, "select circle mark", "选圆形mark点", ""},
    {2046, "select mid_span", "选区间中等尺寸线条_按跨度", ""},
    {2047, "select mid_length", "选区间中等尺寸线条_按总长度", ""},
    {3001, "delete", "删除选中的", ""},
    {3002, "reverse", "选中的起点终点反向", ""},
    {3003, "offset left", "选中的向左偏移", ""},
    {3004, "offset right", "选中的向右偏移", ""},
    {3005, "offset in", "选中的向内偏移(内缩)", ""},
    {3006, "offset out", "选中的向外偏移(外扩)", ""},
    {3007, "extend track", "选中的沿轨迹延长终点", ""},
    {3008, "extend end", "选中的延长终点", ""},
    {3009, "extend start", "选中的延长起点", ""},
    {3010, "extend start end", "选中的延长起点终点", ""},
    {3011, "move start end", "选中的平移起点终点", ""},
    {3012, "break at up", "选中的提刀处打断", ""},
    {3013, "union", "把选中的绑成一个组合", ""},
    {3014, "separate", "把选中的打散(解散组合或样片)", ""},
    {3015, "round corner_radius", "选中的倒圆角_按半径", ""},
    {3016, "round corner_dist", "选中的倒圆角_按切点距离", ""},
    {3017, "round corner_error", "选中的倒圆角_按误差", ""},
    {3018, "add reverse line", "选中的添加返程线", ""},
    {3019, "shrink to center", "选中的收缩到中心点", ""},
    {3020, "copy here", "选中的复制到原地", ""},
    {3021, "copy here offset in", "选中的复制到原地并内偏", ""},
    {3022, "copy here offset out", "选中的复制到原地并外偏", ""},
    {3023, "no overcut_up", "选中的去掉提刀过切(反切)", ""},
    {3024, "no overcut_down up", "选中的去掉下刀提刀过切(反切)", ""},
    {3025, "no overcut_shorten2", "选中的去掉下刀提刀过切(缩短不切)", ""},
    {3026, "no forward cut", "选中的补偿刀刃超前", ""},
    {3027, "X mirror", "选中的对X轴镜像", ""},
    {3028, "Y mirror", "选中的对Y轴镜像", ""},
    {3029, "sorting_to first", "选中的排序_排到最前面", ""},
    {3030, "sorting_to last", "选中的排序_排到最后面", ""},
    {3031, "change to SP0", "选中的改成SP0", ""},
    {3032, "change to SP1", "选中的改成SP1", ""},
    {3033, "change to SP2", "选中的改成SP2", ""},
    {3034, "change to SP3", "选中的改成SP3", ""},
    {3035, "change to SP4", "选中的改成SP4", ""},
    {3036, "change to SP5", "选中的改成SP5", ""},
    {3037, "change to SP6", "选中的改成SP6", ""},
    {3038, "change to SP7", "选中的改成SP7", ""},
    {3039, "change to SP8", "选中的改成SP8", ""},
    {3040, "change to SP9", "选中的改成SP9", ""},
    {3041, "change to SP10", "选中的改成SP10", ""},
    {3042, "change to SP11", "选中的改成SP11", ""},
    {3043, "change to SP12", "选中的改成SP12", ""},
    {3044, "change to SP13", "选中的改成SP13", ""},
    {3045, "change to SP14", "选中的改成SP14", ""},
    {3046, "change to SP15", "选中的改成SP15", ""},
    {3047, "change to SP16", "选中的改成SP16", ""},
    {3048, "change to SP17", "选中的改成SP17", ""},
    {3049, "change to SP18", "选中的改成SP18", ""},
    {3050, "change to SP19", "选中的改成SP19", ""},
    {3051, "inner sorting_near", "选中的样片内排序_下刀点近的优先", ""},
    {3052, "inner sorting_minX left", "选中的样片内排序_最小值左边的优先(左到右)", ""},
    {3053, "inner sorting_minX left+near", "选中的样片内排序_最小值左边的优先兼顾近的(左到右)", ""},
    {3054, "inner sorting_maxX left", "选中的样片内排序_最大值左边的优先(左到右)", ""},
    {3055, "inner sorting_short prior", "选中的样片内排序_短线优先", ""},
    {3056, "inner sorting_minY down", "选中的样片内排序_最小值下边的优先(下到上)", ""},
    {3057, "inner sorting_center prior", "选中的样片内排序_离样片中心近的优先", ""},
    {3058, "inner sorting_include prior", "选中的样片内排序_被包含的优先(内到外)", ""},
    {3059, "inner sorting_maxY down", "选中的样片内排序_最大值下边的优先(下到上)", ""},
    {3060, "inner sorting_min SP", "选中的样片内排序_笔号SP小的优先(升序)", ""},
    {3061, "inner sorting_max SP", "选中的样片内排序_笔号SP大的优先", ""},
    {3062, "inner sorting_minY down+near", "选中的样片内排序_最小值下边的优先兼顾近的(下到上)", ""},
    {3063, "inner sorting_maxY up", "选中的样片内排序_最大值上边的优先(上到下)", ""},
    {3064, "inner sorting_maxX right", "选中的样片内排序_最大值右边的优先(右到左)", ""},
    {3065, "change start_left down", "选中的改变下刀点_左下角", ""},
    {3066, "change start_right down", "选中的改变下刀点_右下角", ""},
    {3067, "change start_right up", "选中的改变下刀点_右上角", ""},
    {3068, "change start_left up", "选中的改变下刀点_左上角", ""},
    {3069, "change start_left", "选中的改变下刀点_最左边", ""},
    {3070, "change start_down", "选中的改变下刀点_最下面", ""},
    {3071, "change start_right", "选中的改变下刀点_最右边", ""},
    {3072, "change start_up", "选中的改变下刀点_最上面", ""},
    {3073, "change start_long line mid", "选中的改变下刀点_长直线中点", ""},
    {3074, "change start_long line start", "选中的改变下刀点_长直线下刀点", ""},
    {3075, "change start_long line end", "选中的改变下刀点_长直线提刀点", ""},
    {3076, "change start_long line mid(except corner)", "选中的改变下刀点_长直线中点(拐角处不改)", ""},
    {3077, "change start_sharp", "选中的改变下刀点_最尖点", ""},
    {3078, "change start_nearby corner", "选中的改变下刀点_附件拐角点(提刀点)", ""},
    {3079, "rotate left", "选中的向左旋转", ""},
    {3080, "rotate right", "选中的向右边旋转", ""},
    {3081, "break at vertex", "选中的节点处全部打断", ""},
    {4001, "set param_near dist", "设参数_临近距离(两个点小于距离才删除)", "(两个点小于距离才删除)"},
    {4002, "set param_delete points error(inaccuracy)", "设参数_删点误差/精度", ""},
    {4003, "set param_overcut dist", "设参数_过切长度/补偿长度", "(补偿时需要修正的长度)"},
    {4004, "set param_overlap dist", "设参数_覆盖/重叠距离", "(间距比这小就算覆盖)"},
    {4005, "set param_min overlap line dist", "设参数_最短覆盖线长度", "(比这更短的不算覆盖线)"},
    {4006, "set param_up angle", "设参数_提刀角度", "(外角比这大就是提刀处)"},
    {4007, "set param_radius(offset in or out dist)", "设参数_铣刀半径/内缩外扩距离", "(内缩外扩的距离用铣刀半径)"},
    {4008, "set param_forward cut max angle", "设参数_补偿刀刃超前最大角度", "(外角比这大的位置不补偿)"},
    {4009, "set param_max notch dist", "设参数_最大剪口长度", "(比这更长的剪口不识别)"},
    {4010, "set param_min notch dist", "设参数_最小剪口长度", "(比这更短的剪口不识别)"},
    {4011, "set param_max notch angle", "设参数_最大剪口角度", "(内角比这大的剪口不识别)"},
    {4012, "set param_min notch angle", "设参数_最小剪口角度", "(内角比这小的剪口太尖不识别)"},
    {4013, "set param_max smooth angle", "设参数_平滑最大角度", "(外角比这大的位置不平滑)"},
    {4014, "set param_min smooth angle", "设参数_平滑最小角度", "(外角比这小的位置不平滑)"},
    {4015, "set param_max smooth error", "设参数_平滑最大误差", "(限制平滑后跟原图的误差)"},
    {4016, "set param_min smooth error", "设参数_平滑最小误差", ""},
    {4017, "set param_max merge angle", "设参数_合并的最大角度", "(外角比这大的位置不合并)"},
    {4018, "set param_long dist", "设参数_长距离", "(大于这个就是长线条)"},
    {4019, "set param_short dist", "设参数_短距离", "(小于这个就是短线条)"},
    {4020, "set param_max round angle", "设参数_最大倒角角度", "(外角比这大的位置不倒角)"},
    {4021, "set param_min round angle", "设参数_最小倒角角度", "(外角比这小的位置不必倒角)"},
    {4022, "set param_max smooth dist", "设参数_平滑最大长度", "(长度比这大的直线不平滑)"},
    {4023, "set param_round radius", "设参数_倒角半径", "(按半径倒角时要用)"},
    {4024, "set param_round dist", "设参数_倒角切点距离", "(按切点距离倒角时要用)"},
    {4025, "set param_round error", "设参数_倒角误差", "(按误差倒角时要用)"},
    {4026, "set param_I notch SP", "设参数_转成I剪口的SP", ""},
    {4027, "set param_I extend to dist", "设参数_I剪口延伸到长度", ""},
    {4028, "set param_notch no find outer", "设参数_找分体剪口时不找外框", "(=1表示不考虑外框)"},
    {4029, "set param_notch include SP1", "设参数_找剪口时包含SP1的剪口", ""},
    {4030, "set param_V notch round dist", "设参数_V剪口倒角的切点距离", ""},
    {4031, "set param_V resize width", "设参数_V剪口改尺寸后宽度", ""},
    {4032, "set param_V resize height", "设参数_V剪口改尺寸后深度", ""},
    {4033, "set param_I to V width", "设参数_I剪口变V后宽度", ""},
    {4034, "set param_I to V height", "设参数_I剪口变V后深度", ""},
    {4035, "set param_U to V width", "设参数_U剪口变V后宽度", ""},
    {4036, "set param_U to V height", "设参数_U剪口变V后深度", ""},
    {4037, "set param_T to V width", "设参数_T剪口变V后宽度", ""},
    {4038, "set param_T to V height", "设参数_T剪口变V后深度", ""},
    {4039, "set param_sorting weight", "设参数_排序权重", "(兼顾下刀点时的权重)"},
    {4040, "set param_sorting zone gap", "设参数_允许错位距离", "(区域分块排序时用)"},
    {4041, "set param_link dist", "设参数_连接距离", "(连接缺口时用)"},
    {4042, "set param_link max angle", "设参数_连接最大角度", "(外角比这大就不连接缺口)"},
    {4043, "set param_rotate step", "设参数_旋转步长", ""},
    {4044, "set param_mark diameter", "设参数_mark点直径", ""},
    {4045, "set param_X incline oblique", "设参数_X倾斜比例", "比例=倾斜的x错位距离/Y总长"},
    {4046, "set param_Y incline dist", "设参数_Y倾斜错位间隙", ""},
    {4047, "set param_I angle error", "设参数_I剪口角度误差", "跟直角的误差"},
    {4048, "set param_zoom scale", "设参数_缩放比例", ""},
    {4049, "set param_form line min dist", "设参数_拟合长直线的最短长度", "太短的不用拟合"},
    {4050, "set param_form line max angle", "设参数_拟合长直线的最大过渡角度", "拟合后不能出现太大拐角"},
    {4051, "set param_form arc max dist", "设参数_拟合的圆弧最大长度", "拟合成好多段圆弧相接"},
    {6001, "draw_rect", "画图_矩形(长方形)", ""},
    {6002, "draw_round rect", "画图_圆角矩形(包括8字形)", ""},
    {6003, "draw_ellipse/circle", "画图_圆/椭圆(包括8字形)", ""},
    {6004, "draw_create ellipse/circle", "画图_根据选中图形生成8字形圆或椭圆", ""},
    {6005, "draw_curtain 1", "画图_保温帘 1", ""},
    {6006, "draw_curtain 2", "画图_保温帘 2", ""},
    {6007, "draw_curtain 3", "画图_保温帘 3", ""},
    {6008, "draw_resize", "画图_改变选中图形的尺寸", ""},
    {7001, "to status_select", "切换到操作模式_选择模式", ""},
    {7002, "to status_move", "切换到操作模式_拖动模式", ""},
    {7003, "to status_move X", "切换到操作模式_X方向拖动模式", ""},
    {7004, "to status_move Y", "切换到操作模式_Y方向拖动模式", ""},
};

// How many operations each category has, indexed by category. Category c owns the codes from 1000
// * c + 1001 upwards without gaps, so category 0 with 98 runs from 1001 to 1098. These counts must
// agree with the rows of kOps: a count too small hides the last operations from the list, and one
// too large makes list_entry_text look up a code that has no row. The 9 stands for the sub flows
// 5001 to 5009, which kOps leaves out.
constexpr int kCategorySize[kOpCategories] = {98, 47, 81, 51, 9, 8, 4};

// The add-operation list words some entries differently from the display name.
struct list_text {
    // The same numbering as in kOps; an entry replaces the text of that one operation in one
    // language.
    int code;
    // The whole entry text except the leading number, which fill_operation_list adds. No hint is
    // appended to it, so any explanation has to be written out here.
    const char* text;
};

// Searched from the front, so the order is free. An operation without an entry here shows its
// English display name in the list. For example, 1012 is "left prior(max x)" as a display name and
// "sorting_left prior(max x)" in the list.
const list_text kEnglishListTexts[] = {
    {1012, "sorting_left prior(max x)"},
    {1013, "sorting_near prior(start)"},
    {1022, "change start_long mid(except corner)"},
    {1052, "offset SP"},
};

// Codes 4003, 4007 and 4012 already carry their hint, reworded, inside the text. That is why
// chinese_entry_has_hint leaves them out.
const list_text kChineseListTexts[] = {
    {1036, "剪口处理_分体V变连体V"},
    {1046, "平滑_删除Z形状节点"},
    {1047, "平滑_删除小尖角"},
    {1049, "过切处理_拐角处超样片外割"},
    {1065, "样片内排序_最小值左边的优先兼顾近的"},
    {1074, "样片内排序_最小值下边的优先兼顾近的"},
    {4003, "设参数_过切长度(补偿时需要修正的长度)"},
    {4007, "设参数_铣刀半径(内缩外扩的距离)"},
    {4012, "设参数_最小剪口角度(内角比这小的剪口不识别)"},
};

// Chinese set-parameter entries that carry the hint behind the display name.
bool chinese_entry_has_hint(int code) {
    // Not simply every row with a hint. 4001 has one, but its display name already ends in the
    // same words, so appending it would show them twice. 4045, 4047 and 4049 to 4051 also have
    // hints that stay out of the list; op_name still returns those when asked for the hint. A new
    // parameter whose hint belongs in the list must be added to these ranges.
    return (code >= 4004 && code <= 4006) || (code >= 4008 && code <= 4011) ||
           (code >= 4013 && code <= 4015) || (code >= 4017 && code <= 4025) || code == 4028 ||
           (code >= 4039 && code <= 4042);
}

// N is taken from the array passed in, so either text table can grow without a separate count to
// maintain.
template <size_t N>
const char* find_list_text(const list_text (&texts)[N], int code) {
    // A linear scan is enough for tables this short, and they need no sorting as kOps does. With a
    // code entered twice the first entry would win.
    for (const list_text& t : texts)
        if (t.code == code) return t.text;
    // Null means no special wording, and the caller goes on to the display name.
    return nullptr;
}

// Tries three sources in order: the generated sub-flow text, the list's own wording, then the
// display name from kOps. The code must be 5001 to 5009 or have a row in kOps; fill_operation_list
// keeps to that by taking its codes from kCategorySize.
std::string list_entry_text(int code, bool english) {
    // This has to come before find_op, which returns null for these codes. The entry shows only
    // the number, so 5003 becomes "execute sub flow 3"; the name given to the sub flow appears in
    // op_name instead.
    if (code >= 5001 && code <= 5009)
        return c_format(english ? "execute sub flow %d" : "执行子流程 %d", code - 5000);
    // A special text is returned as it stands, before the hint step below, so the two are never
    // combined.
    if (const char* own = english ? find_list_text(kEnglishListTexts, code)
                                  : find_list_text(kChineseListTexts, code))
        return own;
    // The result is used without a null test, which rests on kCategorySize matching the rows of
    // kOps.
    const op_info* op = find_op(code);
    // Hints exist in Chinese only, so an English entry ends with the name.
    if (english) return op->en;
    std::string text = op->zh;
    // For 4004 this joins "设参数_覆盖/重叠距离" and "(间距比这小就算覆盖)" into one entry.
    if (chinese_entry_has_hint(code)) text += op->hint;
    return text;
}

}  // namespace

// Binary search, so kOps must stay in ascending order of code; a row out of place could make
// itself or other rows impossible to find. The pointer leads into the constant table, stays valid
// for the whole run and must not be freed. Null means the code has no row, which includes 5001 to
// 5009.
const op_info* find_op(int code) {
    const op_info* end = std::end(kOps);
    // lower_bound stops at the first row whose code is not below the one sought. The comparison
    // takes a row on the left and a plain number on the right, so no dummy op_info has to be built
    // for the search.
    const op_info* it = std::lower_bound(std::begin(kOps), end, code,
                                         [](const op_info& op, int c) { return op.code < c; });
    // Stopping at a row does not mean it was found: 1099 stops at 2001 and is refused by the
    // comparison. A code above 7004 stops at the end, which must be tested first because there is
    // no row to read there.
    return it != end && it->code == code ? it : nullptr;
}

// Counts sub flows as operations too, so category 4 gives 9. A category out of range gives 0, and
// a loop up to the result then does nothing.
int op_category_size(int category) {
    return category >= 0 && category < kOpCategories ? kCategorySize[category] : 0;
}

// Replaces the contents of list with one category's entries in ascending code order. The return
// value is 0 on both paths, so it does not tell a refused category from a filled list.
int fill_operation_list(std::vector<op_list_entry>& list, int category, int language) {
    // Tested before the list is cleared: a category out of range leaves the caller's entries as
    // they were.
    if (category < 0 || category >= kOpCategories) return 0;
    // The same split as in op_name: 2 and above read English, anything lower Chinese.
    const bool english = language >= 2;
    list.clear();
    // Categories count from 0 but the thousands of the codes from 1, hence the extra 1000.
    // Category 3 starts at 4001 and category 6 at 7001.
    const int first = 1000 * category + 1001;
    // Each entry keeps its code beside the text, so a choice can be resolved without parsing the
    // number back out. In English, code 1052 gives the text "1052:offset SP".
    for (int code = first; code < first + kCategorySize[category]; ++code)
        list.push_back({code, c_format("%d:", code) + list_entry_text(code, english)});
    return 0;
}

// The number in a caption is the category plus one, which is also the thousands digit of its
// codes: category 3 is captioned "4: set param" and holds 4001 to 4051.
std::string op_category_caption(int category, int language) {
    // Rows follow the category order of kCategorySize, and each holds English first, then Chinese.
    // A category added or moved there must be added or moved here as well.
    static const char* const kCaptions[kOpCategories][2] = {
        {"1: optimize", "1: 优化整版图形(不用先选中线条)"},
        {"2: select", "2: 选择线条"},
        {"3: edit selected", "3: 处理选中的线条"},
        {"4: set param", "4: 设置参数"},
        {"5: execute sub flow", "5: 执行子流程"},
        {"6: draw", "6: 画图"},
        {"7: status", "7: 操作模式"},
    };
    // Checked before the array is indexed; a category out of range gets an empty caption.
    if (category < 0 || category >= kOpCategories) return {};
    return kCaptions[category][language >= 2 ? 0 : 1];
}

}  // namespace vorn

// With hint 0 this returns the display name, otherwise the explanatory hint of a set-parameter
// code. The result is a fresh string each time, so a change of language or of a sub flow's name
// shows at the next call.
std::string Cengine::op_name(int code, int hint) const {
    // Language 3 (the translated one) shows the English names.
    const bool english = m_language > 1;
    // Only set-parameter rows carry hints, and only in Chinese. Leaving early also keeps the
    // fallback text for unknown codes out of the hint: 1500 with hint 1 gives an empty string, not
    // an error message.
    if (hint != 0 && (english || code < 4000 || code >= 5000)) return {};
    // Table k of the flows answers to code 5000 + k, so 5003 gives "sub flow 3: " followed by the
    // name of table 3. An unnamed sub flow shows the prefix alone. This must precede the lookup,
    // which would treat these codes as unknown.
    if (hint == 0 && code >= 5001 && code <= 5009)
        return vorn::c_format(english ? "sub flow %d: " : "子流程 %d: ", code - 5000) + flow_name(code - 5000);
    const vorn::op_info* op = vorn::find_op(code);
    // Unknown codes can reach this point, since flow_add refuses only codes up to 999 and
    // parse_flow_file checks row counts but not codes. The text keeps the number so that such a
    // row can still be identified, as in "operate:1500". In Chinese, an unknown code from 4000 to
    // 4999 gets this text even when the hint was asked for.
    if (op == nullptr) return vorn::c_format(english ? "operate:%d" : "错误操作编号:%d", code);
    // Empty for parameters without an explanation, such as 4002.
    if (hint != 0) return op->hint;
    return english ? op->en : op->zh;
}
