// Feedback code texts, the read's summary line and the daily feedback log.
#include "machine/feedback.h"

#include <atomic>
#include <mutex>

#include "engine/engine.h"
#include "import/not_read.h"
#include "platform/files.h"
#include "platform/own_texts.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/write_report.h"

namespace {

// feedback_text scans the rows from the front and returns the first match, so a code should have a
// single row; the order of the rows is free.
struct CodeText {
    int code;
    // Must not be null: feedback_text builds a std::string from it, in English and wherever zh is
    // null.
    const char* en;
    const char* zh;  // null: the English text in both languages
};

// Codes 4, 8 and 69 are built in feedback_text; every code missing here reads "fbk%d".
constexpr CodeText kCodes[] = {
    {-1, "no ready", "没连接"},
    {0, "ready", nullptr},
    {1, "start go origin", nullptr},
    {2, "origin succeed", nullptr},
    {3, "start work", nullptr},
    {5, "cancel", nullptr},
    {6, "saved", nullptr},
    {7, "start receive", nullptr},
    {9, "pause", nullptr},
    {10, "restart machine now", "现在重新开机,参数就初始化了"},
    {11, "set zero succeed", nullptr},
    {12, "Parameter baked up", nullptr},
    {13, "Parameter read", nullptr},
    {14, "graph read", nullptr},
    {15, "graph baked up", nullptr},
    {16, "start test table", "正在测试台面高度"},
    {17, "test table finished", nullptr},
    {18, "height baked up", nullptr},
    {19, "height read", nullptr},
    {20, "unlock", nullptr},
    {21, "changed password", nullptr},
    {22, "X start go origin", nullptr},
    {23, "Y start go origin", nullptr},
    {24, "A start go origin", nullptr},
    {25, "W start go origin", nullptr},
    {26, "Z start go origin", nullptr},
    {28, "W1 start go origin", nullptr},
    {29, "Z1 start go origin", nullptr},
    {30, "X origin succeed", nullptr},
    {31, "Y origin succeed", nullptr},
    {32, "A origin succeed", nullptr},
    {33, "W origin succeed", nullptr},
    {34, "Z origin succeed", nullptr},
    {36, "W1 origin succeed", nullptr},
    {37, "Z1 origin succeed", nullptr},
    {38, "Y1 start go origin", nullptr},
    {39, "Y1 origin succeed", nullptr},
    {40, "check range", "正在检查图形是否超出范围"},
    {41, "set angle", "正在计算图形的切向角度"},
    {42, "camera pos1", nullptr},
    {43, "camera pos2", nullptr},
    {44, "camera pos3", nullptr},
    {45, "camera pos4", nullptr},
    {46, "force zero", nullptr},
    {47, "two d code", "识别二维码"},
    {48, "at aim", nullptr},
    {49, "roll finish", nullptr},
    {50, "roll start", nullptr},
    {51, "move to aim", nullptr},
    {52, "W2 start go origin", nullptr},
    {53, "Z2 start go origin", nullptr},
    {54, "W2 origin succeed", nullptr},
    {55, "Z2 origin succeed", nullptr},
    {56, "USB insert", nullptr},
    {57, "USB out", nullptr},
    {59, "to print", "切换到喷墨机"},
    {60, "print start", nullptr},
    {61, "print finish", nullptr},
    {62, "print pause", nullptr},
    {63, "wait cmd", "等待网络指令"},
    {64, "W3 start go origin", nullptr},
    {65, "Z3 start go origin", nullptr},
    {66, "W3 origin succeed", nullptr},
    {67, "Z3 origin succeed", nullptr},
    {68, "have query cmd", nullptr},
    {70, "wait vorn cmd", nullptr},
    {71, "vorn query cmd", nullptr},
    {72, "camera pos5", nullptr},
    {73, "camera pos6", nullptr},
    {74, "exe cmd finish", nullptr},
    {75, "start exe cmd", nullptr},
    {101, "origin error", "原点信号检测错误"},
    {102, "save error", nullptr},
    {103, "read error", nullptr},
    {104, "go origin first", nullptr},
    {105, "have no graph", nullptr},
    {106, "is busy", nullptr},
    {107, "graph error", nullptr},
    {108, "receive error", nullptr},
    {109, "out of range X-", nullptr},
    {110, "out of range X+", nullptr},
    {111, "out of range Y-", nullptr},
    {112, "out of range Y+", nullptr},
    {113, "xy count out of range", "图形超出触摸屏容量,超出部分不显示"},
    {114, "hit safe switch", "碰到对射开关了"},
    {115, "set zero failed", nullptr},
    {116, "SP type error", nullptr},
    {117, "password error", nullptr},
    {118, "unlock first", nullptr},
    {119, "height error", "还没测台面或者台面很平"},
    {120, "height error", "台面数据有误或者台面很不平"},
    {126, "X origin error", nullptr},
    {127, "Y origin error", nullptr},
    {128, "A origin error", nullptr},
    {129, "W origin error", nullptr},
    {130, "Z origin error", nullptr},
    {132, "W1 origin error", nullptr},
    {133, "Z1 origin error", nullptr},
    {134, "Emergency Stop", nullptr},
    {135, "please press origin", "没启动,请按回原点"},
    {136, "speed error", "速度太大,已自动减小"},
    {137, "beam too near", nullptr},
    {138, "com error", "两机头通讯错误"},
    {139, "the other head error", nullptr},
    {140, "the other head is too near", "两个机头太近了导致暂停"},
    {141, "safe error", nullptr},
    {142, "com communicate error", nullptr},
    {143, "the other head origin error", nullptr},
    {144, "param error", nullptr},
    {145, "camera timeout", nullptr},
    {146, "camera strech error", "伸缩比例太大"},
    {147, "camera angle error", "旋转角度太大"},
    {148, "have no pc ip", "电脑的IP没有告诉机器"},
    {149, "mark line error", nullptr},
    {150, "X servo alarm", nullptr},
    {151, "Y servo alarm", nullptr},
    {152, "Z servo alarm", nullptr},
    {153, "W servo alarm", nullptr},
    {154, "A servo alarm", nullptr},
    {155, "Z1 servo alarm", nullptr},
    {156, "W1 servo alarm", nullptr},
    {157, "hit limit X-", nullptr},
    {158, "hit limit X+", nullptr},
    {159, "hit limit Y-", nullptr},
    {160, "hit limit Y+", nullptr},
    {161, "hit limit Z-", nullptr},
    {162, "hit limit Z+", nullptr},
    {163, "W2 origin error", nullptr},
    {164, "Z2 origin error", nullptr},
    {166, "have no USB", nullptr},
    {168, "print error", nullptr},
    {169, "printing", "现在是喷墨模式"},
    {170, "Z2 servo alarm", nullptr},
    {171, "W2 servo alarm", nullptr},
    {172, "syn remote error", nullptr},
    {173, "W3 origin error", nullptr},
    {174, "Z3 origin error", nullptr},
    {175, "Z3 servo alarm", nullptr},
    {176, "W3 servo alarm", nullptr},
};

// Codes the log keeps while the work counter is on.
bool counted_code(int code) {
    // show_feedback_at asks this after the text has been shown, so a code refused here still
    // reaches the head's line and is only left out of the CSV file.
    switch (code) {
    case 2: case 3: case 4: case 5: case 8: case 9: case 114: return true;
    default: return false;
    }
}

// Formats in local time. show_feedback_at passes the same now for the date and the clock, so the
// two fields of a line cannot fall on different sides of midnight.
std::string time_text(std::time_t now, const char* fmt) {
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    // strftime returns 0 when the text and its NUL do not fit in buf, which would give an empty
    // string. The two formats used here need 11 and 9 bytes of the 64.
    size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
    return std::string(buf, n);
}

// The longest start of a GBK text whose CSV field stays within max bytes, its quotes counted
// doubled as the field writes them, never splitting a character.
std::string cut_gbk(const std::string& s, size_t max) {
    // used starts at 2 for the field's enclosing quotes. With max 7 the text ab"cd runs 2, 3, 4,
    // 6, 7; the d would make 8, so ab"c is returned.
    size_t i = 0, used = 2;
    while (i < s.size()) {
        // A byte from 0x81 up leads a two-byte character. The cast matters where char is signed,
        // since such a byte would compare as negative. The second byte can look like ASCII, so
        // characters can only be told apart by stepping from the start of the text.
        size_t step = static_cast<unsigned char>(s[i]) >= 0x81 ? 2 : 1;
        size_t cost = s[i] == '"' ? 2 : step;
        // The second test stops at a lead byte whose second byte is absent, so half a character at
        // the end of s is dropped instead of copied.
        if (used + cost > max || i + step > s.size()) break;
        i += step;
        used += cost;
    }
    return s.substr(0, i);
}

}  // namespace

// Codes 4, 8 and 69 carry job data and return from the switch. The others fall through to the
// table, and a code without a row to its number, so the result is never empty. n is read for code
// 69 alone.
std::string feedback_text(int code, bool english, int beams, int pieces, int plines,
                          const std::string& path, const int n[4]) {
    switch (code) {
    case 4:
        // With several beams the counts are left out and the text ends at its comma. With one
        // beam, 3 pieces and 12 polylines end it in "3/12".
        if (beams > 1) return english ? "work is completed," : "加工完成,";
        return (english ? "work is completed,piece count/pline count:" : "加工完成,片数/线条数:") +
               vorn::c_format("%d/%d", pieces, plines);
    case 8: {
        std::string t = english ? "Receive complete,piece count/pline count:" : "接收数据完成,片数/线条数:";
        // One beam puts the counts before the path, as in "3/12," and then the path; with more
        // beams the path follows the colon directly.
        if (beams <= 1) t += vorn::c_format("%d/%d,", pieces, plines);
        return t + path;
    }
    case 69:
        // Both formats take the four numbers in the same order, and a changed translation has to
        // keep it. n = {3, 40, 7, 120} reads "run pline:3/40, index:7/120".
        return vorn::c_format(english ? "run pline:%d/%d, index:%d/%d" : "加工线条:%d/%d, 起点索引:%d/%d",
                              n[0], n[1], n[2], n[3]);
    default:
        break;
    }
    for (const CodeText& c : kCodes)
        if (c.code == code) return (english || !c.zh) ? c.en : c.zh;
    // Code 27, for example, has no row and reads "fbk27".
    return vorn::c_format("fbk%d", code);
}

// An empty drawing skips the measuring and the extents altogether, but still gets the notes at the
// end of the line.
std::string drawing_summary(Cengine& e, bool measured) {
    const int plines = e.count_plines(0);
    std::string line;
    if (plines == 0) {
        line = e.lang_text("read: no polylines", "读入: 没有线条");
    } else {
        // The m_ext_ fields below are read as they stand, so a caller passing measured = true
        // after changing the drawing would get old extents in the line.
        if (!measured) e.update_extents(1);
        using vorn::shown_value;
        const double x0 = shown_value(e.m_ext_min_x, 2), x1 = shown_value(e.m_ext_max_x, 2),
                     y0 = shown_value(e.m_ext_min_y, 2), y1 = shown_value(e.m_ext_max_y, 2);
        const int points = e.count_points();
        // A language above 1 selects English, the same test show_feedback_at uses. The English
        // line is joined from parts because its nouns have a singular and a plural; the Chinese
        // needs one format only.
        line = e.m_language > 1
                   ? "read: " + vorn::count_text(plines, "polyline", "polylines") + ", " +
                         vorn::count_text(points, "point", "points") +
                         vorn::c_format(", x %.2f to %.2f, y %.2f to %.2f", x0, x1, y0, y1)
                   : vorn::c_format("读入: %d 条线, %d 个点, x %.2f 到 %.2f, y %.2f 到 %.2f", plines, points, x0, x1, y0, y1);
    }
    line += vorn::read_notes_text(e.m_language);
    // What the read put on pen 0 by rule and a unit it did not apply: the drawing is not cut as drawn.
    for (const std::string& note : {vorn::pen_zero().text(e.m_language), vorn::units_text(e.m_language)})
        if (!note.empty()) line += "; " + note;
    return line;
}

// Stamps the feedback with the current time and packs the four numbers into the array that
// feedback_text reads for code 69.
int FeedbackLog::ShowFeedback(int code, int head, int n1, int n2, int n3, int n4) {
    const int n[4] = {n1, n2, n3, n4};
    return show_feedback_at(std::time(nullptr), code, head, n);
}

int FeedbackLog::show_feedback_at(std::time_t now, int code, int head, const int n[4]) {
    Cengine& e = theEngine;
    // Counted before the text is built, so the log line of a code 8 already carries the new
    // number. The count runs whether or not m_count_switch is set or anything is logged.
    if (code == 8) ++m_work_count;
    std::string text = feedback_text(code, e.m_language > 1, e.m_beams, e.m_job_pieces,
                                     e.m_job_plines, e.m_file_path, n);
    std::string code_tag = vorn::c_format("[%d] ", code);
    show_head_line(head >= 2 && head <= 4 ? head : 1, code_tag + text, 0);

    std::string log_text = code_tag + text;
    // Each prefix goes in front of the last, so the count comes first: head 2 pausing with a count
    // of 5 logs "(5)2:[9] pause".
    if (e.m_beams > 1) log_text = vorn::c_format("%d:", head) + log_text;
    if (m_count_switch) log_text = vorn::c_format("(%d)", m_work_count) + log_text;

    // Not logging by choice returns 0, like success; 1 is kept for a failed write.
    if (!(e.m_feedback || e.m_beams > 1) || e.m_instance_mode != 0) return 0;
    if (m_count_switch && !counted_code(code)) return 0;
    // The file is chosen by the line's own day, so a line just after midnight starts the new file.
    std::string date = time_text(now, "%Y-%m-%d");
    std::string head_fields = vorn::csv_field(date) + "," + vorn::csv_field(time_text(now, "%H:%M:%S")) + ",";
    // A line holds at most 259 bytes; a long text is cut, the line's end is kept.
    const size_t room = 259 - head_fields.size() - 2;
    // The order matters: the limit counts GBK bytes, so the text is converted before it is cut,
    // and it is cut before csv_field quotes it, or the closing quote could be lost.
    std::string line = head_fields + vorn::csv_field(cut_gbk(vorn::utf8_to_gbk(log_text), room)) + "\r\n";
    // Opened for each line, so each line is on disk at once and a new day takes a new file. A
    // line that cannot be written whole is left out; the log goes off, and says so.
    const bool goes_off = e.m_feedback != 0 && e.m_beams <= 1;  // more beams log whatever the switch says
    if (vorn::append_log_reported(vorn::join_path(e.m_log_dir, date + ".csv"), "", line,
                                  goes_off ? vorn::own_text(vorn::Own::feedback_log_off) : std::string()))
        return 0;
    // With one beam this makes the test above return early, so later feedbacks are shown but not
    // written until the switch is set again. With more beams that test still passes and the next
    // line is tried.
    e.m_feedback = 0;
    return 1;
}
