/*
 * Looks up the program's own messages in a table of English and Chinese pairs, indexed by the
 * enum's value, and settles which of the two to return. A lookup without a language asks a
 * function installed at run time, and gets English until there is one. The locale lookup reads the
 * environment instead and does not touch that function. The table is constant, so the installed
 * pointer is the only state here that changes.
 */
#include "platform/own_texts.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace vorn {
namespace {

// Null means that no source is installed. It is atomic because one thread may install a source
// while another asks for a text.
std::atomic<int (*)()> g_language_source{nullptr};

// In the order of Own.
const OwnText kOwnTexts[] = {
    {"Please enter a number.", "请输入一个数字。"},
    {"Please enter an integer.", "请输入一个整数。"},
    {"Please enter an unsigned integer.", "请输入一个非负整数。"},
    {"Please enter a number between %g and %g.", "请输入一个介于 %g 和 %g 之间的数字。"},
    {"Please enter an integer between %d and %d.", "请输入一个介于 %d 和 %d 之间的整数。"},
    {"Please enter an integer between %g and %g.", "请输入一个介于 %g 和 %g 之间的整数。"},
    {"cannot make the folder %s: %s", "不能创建文件夹 %s: %s"},
    {" (%d such lines since the last)", " (此后又有 %d 条同样的信息)"},
    {"%s (%s) outside the work area", "工作区外 %s 条线 (%s 个点)"},
    {"%s%s (%s) on a page not sent", "%s没有发送的页上 %s 条线 (%s 个点)"},
    {"port %d refused %d connection(s) (%s), the last from ", "端口 %d 拒绝了 %d 个连接 (%s), 最后一个来自 "},
    {"port %d accept error %d", "端口 %d 接受连接出错 %d"},
    {" sock=%d idle", " sock=%d 空闲已关闭"},
    {"no descriptor free", "没有空闲的描述符"},
    {"enough open", "已有足够的连接"},
    {"vorn: unknown option %s\n", "vorn: 不认识的选项 %s\n"},
    {"vorn: %s cannot go with a file to open\n", "vorn: %s 不能和要打开的文件一起使用\n"},
    {"vorn: ignored argument: %s\n", "vorn: 忽略的参数: %s\n"},
    // Also the source of the manual page (scripts/make_manpage.py reads the English form):
    // its sections are "Exit status:", "Environment:" and "Files:", an item each indented line.
    {"usage: vorn [/m] [/f] [/q] [/s] [FILE]\n"
     "  /m    start hidden\n"
     "  /f    process FILE at the first tick and send it when automatic sending is on\n"
     "  /q    quit once the job's outcome is known (instance mode 2)\n"
     "  /s    accepted, no effect\n"
     "  FILE  the drawing to open, read by its extension\n"
     "  --help, -h  print this usage\n"
     "  --version   print the version\n"
     "Exit status:\n"
     "  0 sent\n"
     "  1 the send failed or the start was refused\n"
     "  2 usage\n"
     "  3 the drawing could not be read or held nothing to send\n"
     "  4 sent in part (some of the drawing lay outside the work area or was left out by its read)\n"
     "  130 stopped by SIGINT\n"
     "  143 stopped by SIGTERM or closed by a newer start before the job was complete\n"
     "Environment:\n"
     "  VORN_HOME  the program folder; ~/.local/share/vorn when not set\n"
     "  VORN_THREADS  at most this many threads for the geometry\n"
     "  QT_QPA_PLATFORM  Qt's platform; offscreen when there is no display\n"
     "Files:\n"
     "  PROGRAM_FOLDER/xparam.dat  the settings\n"
     "  PROGRAM_FOLDER/file/  the hot folder watched by default\n"
     "  PROGRAM_FOLDER/lang.ini  the texts of language 3\n",
     "用法: vorn [/m] [/f] [/q] [/s] [文件]\n"
     "  /m    隐藏窗口启动\n"
     "  /f    在第一个定时周期处理文件, 设置了自动发送时发送它\n"
     "  /q    作业结果确定后退出 (实例模式 2)\n"
     "  /s    接受, 不起作用\n"
     "  文件  要打开的图形, 按扩展名读取\n"
     "  --help, -h  显示用法\n"
     "  --version   显示版本\n"
     "退出状态:\n"
     "  0 已发送\n"
     "  1 发送失败或启动被拒绝\n"
     "  2 用法错误\n"
     "  3 图形不能读取或没有可发送的内容\n"
     "  4 部分发送 (有图形在工作区外或读入时被略过)\n"
     "  130 被 SIGINT 停止\n"
     "  143 被 SIGTERM 停止或在作业完成前被新启动的程序关闭\n"
     "环境变量:\n"
     "  VORN_HOME  程序目录; 没有设置时是 ~/.local/share/vorn\n"
     "  VORN_THREADS  几何运算最多使用的线程数\n"
     "  QT_QPA_PLATFORM  Qt 的平台; 没有显示器时是 offscreen\n"
     "文件:\n"
     "  程序目录/xparam.dat  参数\n"
     "  程序目录/file/  默认监视的热文件夹\n"
     "  程序目录/lang.ini  语言 3 的文字\n"},
    {"read %s", "读取 %s"},
    {"read cancelled: the drawing is as it was", "读取已取消: 图形保持原样"},
    {"keyboard jog needs 'is feedback' on", "键盘点动需要打开 '是否显示触摸屏信息'"},
    {"keyboard jog needs the machine window", "键盘点动需要显示机器窗口"},
    {"keyboard jog is off while the setting custom is not 0", "参数 特殊处理不为0时键盘点动不可用"},
    {"boards older than 20190420 cannot cut page by page", "20190420以前的主板不支持这个功能"},
    {"one page continue cancelled: the page sent stays at the machine, the run does not go on",
     "单页连版已取消: 已发送的这一版留在机器上, 不再继续连版"},
    {"sent in part, left out: %s", "部分发送, 未发送: %s"},
    {"the job reaches past the work area: its extent was not sent for the machine's range check",
     "图形超出工作区: 没有发送图形范围给机器做范围检查"},
    {"vorn: %s: %lld of %lld (%d%%)\n", "vorn: %s: 已完成 %lld, 共 %lld (%d%%)\n"},
    {"cannot write %s: %s", "不能写入文件 %s: %s"},
    {"not a regular file: %s: the log is not written", "不是普通文件: %s: 日志不写入"},
    {"cannot write %s: %s; the file history is now off (the history page switches it on again)",
     "不能写入文件 %s: %s; 文件历史记录已关闭 (可在历史记录页重新打开)"},
    {"the program folder is read-only: %s: settings, logs and copies will not be kept",
     "程序目录是只读的: %s: 参数, 日志和副本都不会保存"},
    {"cannot take the lock %s: %s", "不能获取锁文件 %s: %s"},
    {"/q ends the run only in instance mode 2 ('instance' = 'only last one'); this run keeps watching the hot "
     "folder",
     "/q 只在实例模式 2 ('实例' = '只保留最后一个') 时结束运行; 这次运行会继续监视热文件夹"},
    {", unless its file cannot be read: then it ends at once with status 3", ", 除非文件不能读取: 那时立即结束, 退出状态 3"},
    {"; the feedback log is now off (the settings switch it on again)", "; 反馈日志已关闭 (可在参数设置中重新打开)"},
    {"%d network (recv) time out! reading the head's information, the network failed or timed out: continuous cutting "
     "has ended",
     "获取横梁%d信息时,网络不通或超时,导致退出连版切割"},
    {"optimisation took %d ms", "优化耗时 %d 毫秒"},
    {"the flow ran in %d ms", "执行流程耗时 %d 毫秒"},
    {"send stopped: the job was not sent completely", "发送已停止: 作业没有发送完整"},
    {"send failed: %s", "发送失败: %s"},
    {"send failed: the job was not sent", "发送失败: 作业没有发送"},
    {"cannot make the log folder %s: %s", "不能创建日志文件夹 %s: %s"},
    {"; the job copy and the send log line of this send are left out", "; 这次发送的作业副本和发送日志都没有写入"},
    {"; the job copy of this send is left out, its send log line goes to %s",
     "; 这次发送的作业副本没有写入, 发送日志写入 %s"},
};
// This compares lengths only: a missing or surplus pair stops the build, but two swapped pairs do
// not, and would hand a caller the wrong text with the wrong conversions. A new id goes before
// count, its pair at the same place in the table.
static_assert(sizeof kOwnTexts / sizeof kOwnTexts[0] == static_cast<size_t>(Own::count),
              "one pair of texts for every Own");

}  // namespace

// The pointer stays valid for the life of the program. It carries no length, so a walk has to stop
// at Own::count.
const OwnText* own_texts() { return kOwnTexts; }

// Each call builds a new string, so a c_str() taken straight from the result lasts only to the end
// of that full expression, as own_format_for uses it.
std::string own_text(Own id, int language) {
    // The id must name a text: Own::count is the table's length, one past the last pair.
    const OwnText& t = kOwnTexts[static_cast<int>(id)];
    // With two columns to choose from, language 3 gets English here, and a negative number would
    // get Chinese.
    return language <= 1 ? t.zh : t.en;
}

// The language is asked for anew on each call, so a switch shows in the next text, while strings
// already returned stay as they are.
std::string own_text(Own id) { return own_text(id, interface_language()); }

int interface_language() {
    // Loaded once, so that the test and the call below use the same pointer even when another
    // thread changes it in between.
    int (*source)() = g_language_source.load();
    // The source runs on the thread that wants the text. It must not ask for a text in the
    // interface's language itself, as that would come back here without end.
    return source ? source() : 2;
}

// For example, LC_ALL=en_US.UTF-8 with LANG=zh_CN.UTF-8 gives 2, because LANG is not reached; with
// LC_ALL empty and LC_MESSAGES unset, the same LANG gives 0.
int locale_language() {
    // A variable set to an empty string counts as not set, and the search goes on to the next
    // name.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return std::strncmp(v, "zh", 2) == 0 ? 0 : 2;
    return 2;
}

// Passing null removes the source and brings English back. A plain function pointer carries no
// state, so the function has to find the language by itself.
void set_language_source(int (*source)()) { g_language_source.store(source); }

}  // namespace vorn
