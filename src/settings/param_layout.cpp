// How the parameter dialog shows the record: its groups of rows and columns with their
// captions, and the items of every list, whose order is the value the controller receives.
#include <map>

#include "settings/machine_params.h"

namespace {

// Entry k of en and entry k of zh stand for the same value k, so both vectors must keep the same
// length and order.
struct LayoutItems {
    std::vector<std::string> en, zh;
};

// Both ends are included: numbered(4, 9) gives six strings, "4" to "9". When from is greater than
// to, the loop does not run and the result is empty.
std::vector<std::string> numbered(int from, int to) {
    std::vector<std::string> v;
    for (int k = from; k <= to; ++k) v.push_back(std::to_string(k));
    return v;
}

// Builds the forty tool kinds offered for a pen. The position counts, not the text: the English
// array repeats "tool" where the Chinese one can be more exact, as at index 17, "tool" against
// "Vcut2". A kind therefore cannot be found again from its English caption.
LayoutItems tool_types() {
    // Both arrays need forty texts. One too many does not compile, but one too few does, and
    // leaves a null pointer at the end from which no std::string may be built.
    const char* en[40] = {"null",  "pen",  "wheel",  "cut",    "mill",  "tool",    "tool",  "Vcut",
                          "punch1", "tool", "ray",   "pen2",   "tool",  "cut2",    "mill2", "tool",
                          "tool",  "tool", "punch2", "tool",   "camera", "tool",   "tool",  "cut12",
                          "tool",  "tool", "tool",   "tool",   "punch12", "tool",  "tool",  "tool",
                          "tool",  "tool", "tool",   "tool",   "tool",  "tool",    "punch3", "tool"};
    const char* zh[40] = {"空",     "笔",     "压轮",   "振动刀", "铣刀",   "4备用",  "5备用",  "Vcut",
                          "冲子1",  "备用",   "激光灯", "笔2",    "压轮2",  "刀2",    "铣刀2",  "刀4",
                          "冲孔34", "Vcut2",  "冲子2",  "19备用", "摄像头", "21备用", "22备用", "刀12",
                          "铣刀3",  "25备用", "冲子4",  "27备用", "冲子12", "29备用", "30备用", "31备用",
                          "32备用", "刀3",    "铣刀12", "35备用", "36备用", "37备用", "冲子3",  "39备用"};
    return {std::vector<std::string>(en, en + 40), std::vector<std::string>(zh, zh + 40)};
}

// The lists, keyed by position in the record's integers; a position missing here has no list. The
// lambda fills the map on the first call and the static keeps it, so the reference stays valid
// until the program ends.
const std::map<int, LayoutItems>& lists() {
    static const std::map<int, LayoutItems> m = [] {
        std::map<int, LayoutItems> l;
        const char* axes = "XYZWA";
        // Positions 3 to 7 open the rows of the Axes group. For k = 2 the letter is Z, and l[5]
        // gets "Z N O" as value 0 and "Z N C" as value 1.
        for (int k = 0; k < 5; ++k) {
            const std::string a(1, axes[k]);
            l[3 + k] = {{a + " N O", a + " N C"}, {a + "常开", a + "常闭"}};
        }
        // Four named ways come first, so the numbers appended below start at 4 and each lands at
        // the index it names: entry 7 is "7", and the list ends with ten items, 0 to 9.
        LayoutItems feed = {{"no roll", "clamp", "motor", "moter2"}, {"不拉料", "气夹拉", "电机拉", "电机拉2"}};
        for (const std::string& n : numbered(4, 9)) {
            feed.en.push_back(n);
            feed.zh.push_back(n);
        }
        l[9] = feed;
        l[10] = {{"hand", "auto", "follow"}, {"手动分区", "自动分区", "跟随吸风"}};
        l[11] = {{"inner8", "outer"}, {"内部8分区", "扩展分区"}};
        l[12] = {{"vertical", "horizontal"}, {"触摸屏竖向", "触摸屏横向"}};
        l[13] = {{"output", "Z pen", "2 mill"}, {"输出控制笔", "电机控制笔", "双铣刀"}};
        l[14] = {{"hole", "line"}, {"冲孔", "冲线"}};
        l[15] = {{"step", "servo", "XYZstep", "XYstep"}, {"全部步进", "全部伺服", "XYZ步进", "XY步进"}};
        l[30] = {{"X org -", "X org +"}, {"X原点负向", "X原点正向"}};
        l[31] = {{"Y org -", "Y org +"}, {"Y原点负向", "Y原点正向"}};
        const LayoutItems tools = tool_types();
        // Positions 40 to 47 are the first fields of the rows SP1 to SP8 in par_groups(); each
        // gets its own copy of the same kinds.
        for (int k = 40; k <= 47; ++k) l[k] = tools;
        l[111] = {{"V two side", "V one side"}, {"V刀两侧都割", "V刀只割一侧"}};
        l[112] = {{"V right", "V left"}, {"V刀先割右边", "V刀先割左边"}};
        l[132] = {{"no blow", "blow"}, {"无反吹", "反吹垫板"}};
        // The order is not by size: "inner 2*4" is index 4 and "inner 4*1" is index 5. A new
        // layout belongs at the end, because inserting one would shift the later items and a value
        // already saved would then show another layout. The wording of one index may differ
        // between the languages, as with "inner 4*2" and "内部分区Y2" at index 3.
        l[127] = {{"inner 1*1", "inner 2*1", "inner 3*1", "inner 4*2", "inner 2*4", "inner 4*1", "inner 5*1",
                   "inner 6*1", "inner 2*2", "inner 3*2", "inner 2*4v", "inner 8*1", "inner 2*3v"},
                  {"内部分区1*1", "内部分区2*1", "内部分区3*1", "内部分区Y2", "内部分区2*4", "内部分区4*1",
                   "内部分区5*1", "内部分区6*1", "内部分区2*2", "内部分区3*2", "内部分区Y4", "内部分区Y1",
                   "内部分区Y3"}};
        l[129] = {{"outer 1*1", "outer 4*2", "outer 4*4v", "outer 6*4", "outer 8*4", "outer 12*4", "outer 8*2",
                   "outer 8*6", "outer 2*24", "outer 1*32", "outer 3*16", "outer 8*4v"},
                  {"扩展分区1*1", "扩展分区4*2", "扩展分区4*4v", "扩展分区6*4", "扩展分区8*4", "扩展分区Y4",
                   "扩展分区8*2", "扩展分区8*6", "扩展分区Y2", "扩展分区Y1", "扩展分区Y3", "扩展分区8*4v"}};
        l[130] = {{"pump1*1", "pump2*1", "pump3*1", "pump2*2v", "pump4*1"},
                  {"气泵1*1", "气泵2*1", "气泵3*1", "气泵2*2v", "气泵4*1"}};
        l[144] = {{"no limit w", "limit w"}, {"不限圈数", "限制圈数"}};
        // The captions count from 1 and the values from 0: "2 master" is value 1. The beam numbers
        // of position 138 are shifted the same way.
        l[139] = {{"1 master", "2 master", "3 master", "4 master"}, {"1是主头", "2是主头", "3是主头", "4是主头"}};
        l[151] = {{"rolldir -", "rolldir +"}, {"卷料方向 -", "卷料方向 +"}};
        l[143] = {{"no index", "save index"}, {"不保存索引", "保存索引"}};
        l[138] = {{"1", "2", "3", "4"}, {"当前是横梁1", "当前是横梁2", "当前是横梁3", "当前是横梁4"}};
        l[147] = {{"no alarm", "servo alarm"}, {"无伺服报警", "有伺服报警"}};
        // The two-by-two layout reads in English as its Chinese twin does.
        l[137] = {{"1", "1 + 2", "1 | 2", "1|2|3", "2*2"},
                  {"单横梁", "双横梁共用", "双横梁各占一半", "3横梁共用", "2*2横梁共用"}};
        l[135] = {{"bZpen0", "bZpen1"}, {"bZpen0", "bZpen1"}};
        l[148] = {{"detct N O", "detct N C"}, {"对刀仪常开", "对刀仪常闭"}};
        l[146] = {{"safe N O", "safe N C"}, {"对射常开", "对射常闭"}};
        l[152] = {{"1 avoid", "2 avoid"}, {"1 避让", "2 避让"}};
        return l;
    }();
    return m;
}

}  // namespace

// Gives a copy of the list, or an empty vector for a position without one. For position 14,
// language 2 gives "hole" and "line", and languages 0 and 1 give the Chinese pair. Position 26,
// the X work size, is a plain number and gives an empty vector.
std::vector<std::string> par_list_items(int pos, int language) {
    auto it = lists().find(pos);
    if (it == lists().end()) return {};
    return language > 1 ? it->second.en : it->second.zh;
}

// A position belongs to the column caption at the same place in its group, so the order inside a
// row matters even where the numbers do not ascend: the Speeds row "cut" with {83, 79, 80} puts 83
// under "speed", 79 under "acc" and 80 under "curve".
const std::vector<ParGroup>& par_groups() {
    // A row with two blank captions starts at a position that has a list in lists(), whose items
    // name the setting themselves; without that list the row would have no name. Apart from 0, no
    // number written here stands in two rows. Tool offsets keep Y nine positions after X up to
    // Vcut (69 and 78), but two after it for Vcut2 (154 and 156) and cut2 (155 and 157).
    static const std::vector<ParGroup> groups = {
        {"配置", "Configuration", {"", "", ""}, {"", "", ""},
         {{"", "", {9}}, {"", "", {10}}, {"", "", {11}}, {"", "", {12}}, {"", "", {13}}, {"", "", {14}},
          {"", "", {15}}}},
        {"电机", "Axes", {"", "细分数", "一圈距离"}, {"", "", ""},
         {{"", "", {3, 16, 21}}, {"", "", {4, 17, 22}}, {"", "", {5, 18, 23}}, {"", "", {6, 19, 24}},
          {"", "", {7, 20, 25}}}},
        {"幅面", "Work size", {"", "", ""}, {"", "", ""},
         {{"X幅面", "X", {26}}, {"Y幅面", "Y", {27}}, {"Z幅面", "Z", {28}}, {"Z2幅面", "Z2", {29}},
          {"", "", {30}}, {"", "", {31}}}},
        {"余地", "Margins", {"", "", ""}, {"", "", ""},
         {{"X- 余地", "X-", {56}}, {"Y- 余地", "Y-", {57}}, {"Z- 余地", "Z-", {58}}, {"X+余地", "X+", {59}},
          {"Y+余地", "Y+", {60}}, {"Z2- 余地", "Z2-", {153}}}},
        {"笔号", "Pens", {"", "刀深", "上提"}, {"", "down", "up"},
         {{"SP1", "SP1", {40, 32, 48}}, {"SP2", "SP2", {41, 33, 49}}, {"SP3", "SP3", {42, 34, 50}},
          {"SP4", "SP4", {43, 35, 51}}, {"SP5", "SP5", {44, 36, 52}}, {"SP6", "SP6", {45, 37, 53}},
          {"SP7", "SP7", {46, 38, 54}}, {"SP8", "SP8", {47, 39, 55}}, {"笔1半径", "rad1", {93}},
          {"笔2半径", "rad2", {145}}}},
        {"刀具偏移", "Tool offsets", {"X偏移", "Y偏移", ""}, {"Xoff", "Yoff", ""},
         {{"激光灯", "ray", {61, 70}}, {"摄像头", "camera", {62, 71}}, {"笔", "pen", {63, 72}},
          {"笔2", "pen2", {64, 73}}, {"压轮", "wheel", {65, 74}}, {"铣刀", "mill", {66, 75}},
          {"冲子1", "punch1", {67, 76}}, {"冲子2", "punch2", {68, 77}}, {"Vcut", "Vcut", {69, 78}},
          {"Vcut2", "Vcut2", {154, 156}}, {"cut2", "cut2", {155, 157}}}},
        {"速度", "Speeds", {"速度", "加速度", "曲线速度"}, {"speed", "acc", "curve"},
         {{"空跑", "null", {89, 88, 0}}, {"振动刀", "cut", {83, 79, 80}}, {"笔", "pen", {94, 90, 91}},
          {"压轮", "wheel", {108, 106, 105}}, {"铣刀", "mill", {99, 96, 97}}, {"Vcut", "Vcut", {103, 101, 0}}}},
        {"下落上提", "Down and up", {"下落", "上提", ""}, {"down", "up", ""},
         {{"振动刀", "cut", {82, 85}}, {"笔", "pen", {92, 95}}, {"冲子1", "punch1", {107, 109}},
          {"压轮", "wheel", {86, 87}}, {"铣刀", "mill", {98, 100}}, {"Vcut", "Vcut", {102, 104}}}},
        {"刀", "Knife", {"", "", ""}, {"", "", ""},
         {{"振动刀角度", "cut ang", {118}}, {"压轮初始角度", "whl ang", {120}}, {"压轮初始角度2", "whl2 ang", {121}},
          {"压轮/振动刀", "whl/cut", {115}}, {"拐角精度", "corner", {116}}, {"提刀角度", "up angle", {117}},
          {"下刀延伸", "down ext", {81}}, {"提刀延伸", "up ext", {84}}, {"开振动延时", "vib delay", {133}},
          {"振动输出点", "cut out", {128}}}},
        {"伸缩", "Scale", {"", "", ""}, {"", "", ""},
         {{"X伸缩", "x rate", {122}}, {"Y伸缩", "y rate", {123}}, {"Y1伸缩", "y1 rate", {124}},
          {"拉料补偿", "add", {119}}, {"冲子转速", "rot", {131}}}},
        {"V刀", "V-cut", {"", "", ""}, {"", "", ""},
         {{"V切入角度", "v ang", {110}}, {"V前后偏", "v off1", {113}}, {"V左右偏", "v off2", {114}},
          {"", "", {111}}, {"", "", {112}}, {"V刀压轮夹角", "vcut-whl", {150}}}},
        {"分区", "Zones", {"", "", ""}, {"", "", ""},
         {{"分区行数", "rows", {125}}, {"分区列数", "cols", {126}}, {"", "", {127}}, {"", "", {129}},
          {"", "", {130}}, {"", "", {132}}}},
        {"横梁", "Beams", {"", "", ""}, {"", "", ""},
         {{"", "", {137}}, {"", "", {138}}, {"", "", {139}}, {"", "", {152}}, {"安全距离", "safe dist", {136}}}},
        {"对刀仪", "Tool setter", {"", "", ""}, {"", "", ""},
         {{"对刀仪X位置", "detectorX", {140}}, {"对刀仪Y位置", "detectorY", {141}},
          {"对刀仪Z补偿", "detectorZ", {142}}, {"", "", {148}}}},
        {"其他", "Other", {"", "", ""}, {"", "", ""},
         {{"Zrad", "Zrad", {149}}, {"", "", {144}}, {"", "", {143}}, {"", "", {146}}, {"", "", {147}},
          {"", "", {151}}, {"", "", {135}}, {"定制", "custom", {134}}}},
        {"主板", "Board", {"", "", ""}, {"", "", ""},
         {{"主板编号", "boardID", {kParBoardId}}, {"软件", "soft", {kParBoardDate}}}},
    };
    return groups;
}
