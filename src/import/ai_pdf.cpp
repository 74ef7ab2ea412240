// AI files in PostScript read line by line as path operators, and PDF (and AI files that are
// PDF inside) converted by an outside program into a page file the SVG or DXF reader reads.
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/point_budget.h"
#include "import/frame.h"
#include "import/markup_scan.h"
#include "import/not_read.h"
#include "import/pdf_pages.h"
#include "import/svg_ai.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/own_texts.h"
#include "platform/process.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/work.h"
#include "platform/write_report.h"

namespace vorn {

namespace {

constexpr size_t kMaxAiLine = 1000;
constexpr double kPoint = 25.4 / 72;
// The converter's page file may take this many bytes for each point the PDF may make: its
// vertices are written as text of about this length, and a page the reader would refuse for
// its points need not be written first (a PDF of a few hundred kilobytes can make a page file
// of gigabytes).
constexpr uint64_t kPageBytesPerPoint = 16;
// Processor time a converter may take, a base and more for each megabyte of its file: a page of
// a real drawing converts in a fraction of it, a PDF of forms nested in forms or an SVG of
// filters takes hours. A megabyte of small shapes spread over a metre takes the SVG library
// about 2 s (with the heap kept, see process.cpp).
constexpr uint64_t kConvertSeconds = 3, kConvertSecondsPerMb = 1;
// And twice that on the clock spent not computing: a converter that waits (on a FIFO, a device,
// a lock) ends within the time one that computes would, however loaded the machine.
constexpr uint64_t kConvertWaitPerCpu = 2;
// What a converter that failed may have failed to write: a folder that cannot take this much
// more is named as the reason. Converters write through buffers of a few kilobytes.
constexpr size_t kWriteProbeBytes = size_t(64) << 10;
// The margin, in points, of the page the SVG library draws an SVG on around the SVG's own page
// (3 m): what lies beyond it is left out by the library. Coordinates there keep a thousandth of
// a point in the single precision the PDF converter computes in.
constexpr double kSvgMargin = 3000 / 25.4 * 72;

// The next line of data from *at, without its delimiter (and, with line feeds, without the
// carriage return a text stream drops before one).
std::string_view next_line(std::string_view data, size_t* at, char delim) {
    size_t end = data.find(delim, *at);
    if (end == std::string_view::npos) end = data.size();
    std::string_view line = data.substr(*at, end - *at);
    *at = end + 1;
    if (delim == '\n' && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Numbers of an operator line: each begins with a digit; one character after it is the
// separator, and a minus sign right after the separator makes the next number negative.
bool line_numbers(std::string_view line, double* out, int n) {
    size_t i = 0;
    bool neg = false;
    if (!line.empty() && line[0] == '-') {
        neg = true;
        i = 1;
    }
    for (int k = 0; k < n; ++k) {
        if (i >= line.size() || line[i] < '0' || line[i] > '9') return false;
        double v = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') v = v * 10 + (line[i++] - '0');
        if (i < line.size() && line[i] == '.') {
            ++i;
            double u = 0.1;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
                v += (line[i++] - '0') * u;
                u *= 0.1;
            }
        }
        out[k] = neg ? -v : v;
        ++i;  // the separator
        neg = i < line.size() && line[i] == '-';
        if (neg) ++i;
    }
    return true;
}

// The operator of a line: its last word. Text operators end in the letters of path operators
// (Tl, Tm, TC, Tv, Ty), so only a word of one letter is a path operator.
std::string_view line_operator(std::string_view line) {
    const size_t end = line.find_last_not_of(" \t");
    if (end == std::string_view::npos) return {};
    const size_t space = line.find_last_of(" \t", end);
    const size_t start = space == std::string_view::npos ? 0 : space + 1;
    return line.substr(start, end + 1 - start);
}

}  // namespace

int read_ai_lines(Cengine& e, std::string_view data, char delim) {
    // A line too long for the reader refuses the file before the drawing is touched.
    for (size_t at = 0; at < data.size();) {
        if (next_line(data, &at, delim).size() > kMaxAiLine) {
            e.message("file data error", "文件数据错误");
            return -2;
        }
    }
    RefusableRead read = begin_markup_read(e);
    return refused_when_out_of_memory(e, &read, [&]() -> int {
        auto owner = std::make_unique<Cpline>();
        Cpline& work = *owner;
        int clean = 0;  // work's vertices its last curve's near-point clean-up left settled
        double cx = 0, cy = 0;
        // Text objects (To ... TO): their path operators place the text (a baseline, an area),
        // they draw no outline; the text itself is named by its count.
        int texts = 0;
        bool in_text = false;
        // Past the point budget the read is refused as too large whatever follows.
        for (size_t at = 0; at < data.size() && !points_refused();) {
            std::string_view line = next_line(data, &at, delim);
            if (!line.empty() && line[0] == '%') continue;  // a comment
            const std::string_view op = line_operator(line);
            if (op == "To") {
                ++texts;
                in_text = true;
            } else if (op == "TO") {
                in_text = false;
            }
            if (line.size() < 2 || op.size() != 1 || in_text) continue;
            double v[6];
            switch (op[0]) {
            case 'm':
                e.add_pline(work);
                clean = 0;
                [[fallthrough]];
            case 'L':
            case 'l':
                if (!line_numbers(line, v, 2)) break;
                work.add_point(v[0], v[1]);
                work.sp = 4;
                cx = v[0], cy = v[1];
                break;
            case 'c':
            case 'C':
                if (!line_numbers(line, v, 6)) break;
                work.add_cubic_bezier(cx, cy, v[0], v[1], v[2], v[3], v[4], v[5], kPoint, &clean);
                work.sp = 4;
                cx = v[4], cy = v[5];
                break;
            case 'v':
            case 'V':  // the first control point is the current point
                if (!line_numbers(line, v, 4)) break;
                work.add_cubic_bezier(cx, cy, cx, cy, v[0], v[1], v[2], v[3], kPoint, &clean);
                work.sp = 4;
                cx = v[2], cy = v[3];
                break;
            case 'y':
            case 'Y':  // the second control point is the end point
                if (!line_numbers(line, v, 4)) break;
                work.add_cubic_bezier(cx, cy, v[0], v[1], v[2], v[3], v[2], v[3], kPoint, &clean);
                work.sp = 4;
                cx = v[2], cy = v[3];
                break;
            default: break;
            }
        }
        e.add_pline(work);
        discard_quietly(owner);  // the working polyline is not the drawing
        if (!finish_markup_read(e, read, kPoint)) return -2;
        if (texts > 0) report_also_not_read("text without outlines", "没有轮廓的文字", texts, e.m_language);
        return 0;
    });
}

}  // namespace vorn

int Cengine::read_ai(const std::string& path) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        vorn::PointBudget budget(path);
        std::string data;
        switch (vorn::read_file(path, &data)) {
        case vorn::ReadResult::ok: break;
        case vorn::ReadResult::too_large:
            message("file data error\n\nfile too large", "文件数据错误\n\n文件太大");
            return -2;
        default: vorn::open_failed_message(*this, path); return -1;
        }
        // A first line over 100 characters means the lines end in carriage returns.
        size_t at = 0;
        char delim = '\n';
        std::string_view first = vorn::next_line(data, &at, delim);
        if (first.size() > 100) {
            delim = '\r';
            at = 0;
            first = vorn::next_line(data, &at, delim);
        }
        if (first.size() > vorn::kMaxAiLine) {
            message("file data error", "文件数据错误");
            return -2;
        }
        if (first != "%!PS-Adobe-3.0" && first != "%!PS-Adobe-2.0") return import_pdf(path);
        return vorn::read_ai_lines(*this, std::string_view(data).substr(std::min(at, data.size())), delim);
    });
}

namespace {

// The number of pages the converter finds in a PDF whose file does not state it plainly (its
// page list, written to a file of the converter folder and removed again). The count runs
// beside the read of the page, on a core of its own where there is one (on one core it takes
// the read's time); beside the conversion it slowed the converter by a twentieth. One left
// unasked when the import ends otherwise is ended and its list removed.
class PageCount {
public:
    PageCount(const std::string& program, const std::string& src, const std::string& dir)
        : list_(dir + "zzzpages.txt") {
        std::remove(list_.c_str());
        pid_ = vorn::start_process({program, "show", "-o", list_, src, "pages"}, dir);
    }
    ~PageCount() { pages(0); }
    PageCount(const PageCount&) = delete;
    PageCount& operator=(const PageCount&) = delete;

    // The pages, waiting for the count up to polls of 50 ms (0: ended now); 0 when the
    // converter cannot tell. Asked once.
    int pages(int polls) {
        if (pid_ < 0) return 0;
        const bool counted = vorn::wait_process(pid_, 50, polls);
        pid_ = -1;
        std::string text;
        int n = 0;
        if (counted && vorn::read_file(list_, &text, size_t(64) << 20) == vorn::ReadResult::ok) {
            for (size_t at = 0; at < text.size();) {
                if (text.compare(at, 5, "page ") == 0) ++n;
                size_t end = text.find('\n', at);
                at = end == std::string::npos ? text.size() : end + 1;
            }
        }
        std::remove(list_.c_str());
        return n;
    }

private:
    std::string list_;
    pid_t pid_ = -1;
};

// The converter's page files ("zzz1.svg", "zzz2.svg", ...) in its folder.
void remove_page_files(const std::string& dir) {
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = f.path().filename().string();
        if (name.size() < 8 || name.compare(0, 3, "zzz") != 0 || name.compare(name.size() - 4, 4, ".svg") != 0) continue;
        if (name.find_first_not_of("0123456789", 3) != name.size() - 4) continue;
        std::filesystem::remove(f.path(), ec);
    }
}

// The size of a file, 0 when there is none.
uint64_t size_of(const std::string& path) {
    std::error_code ec;
    const uintmax_t n = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<uint64_t>(n);
}

// Which limit ended the converter, and by how much in the unit of its message; no limit when
// none did.
struct Overrun {
    std::string en, zh;
    bool limit = false;
};

// kind: the converter's input, "pdf" or "svg", as its messages name it.
Overrun overrun(const vorn::ProcessEnd& end, const vorn::ProcessLimits& limits, uint64_t page_bytes, const char* kind) {
    auto mb = [](uint64_t bytes) { return static_cast<unsigned long long>(bytes >> 20); };
    const bool killed = end.kind == vorn::ProcessEnd::signalled;
    // The system ends a program past its file size with SIGXFSZ; one that gives up instead,
    // and a page file the wait found too large, count the same. (Below the page's limit the
    // system's was this process's own: a write that failed.)
    if (end.kind == vorn::ProcessEnd::over || page_bytes >= limits.file_size)
        return {vorn::c_format("the page grew past %llu MB", mb(limits.file_size)),
                vorn::c_format("页面超过了%llu MB", mb(limits.file_size)), true};
    if (killed && end.code == SIGXCPU) {
        const auto s = static_cast<unsigned long long>(limits.cpu_seconds);
        return {vorn::c_format("the %s converter took more than %llu s", kind, s),
                vorn::c_format("%s转换程序用时超过%llu秒", kind, s), true};
    }
    // Past its memory an allocation fails: the converter says so and gives up, or dies of it.
    // (The SVG library's drawing of a filter past it ends "rendering error: NoMemory",
    // Ghostscript's "Error: /VMerror".)
    const std::string& err = end.err;
    const bool no_memory = err.find("out of memory") != std::string::npos || err.find("Error: /VMerror") != std::string::npos ||
                           err.find("rendering error: NoMemory") != std::string::npos ||
                           (err.find("alloc") != std::string::npos && err.find("failed") != std::string::npos);
    if ((end.kind == vorn::ProcessEnd::exited && end.code != 0 && no_memory) || (killed && no_memory))
        return {vorn::c_format("the %s converter used more than %llu MB", kind, mb(limits.address_space)),
                vorn::c_format("%s转换程序使用了超过%llu MB内存", kind, mb(limits.address_space)), true};
    return {};
}

// The limits of a converter of a file of that many bytes: the read's memory, an output of the
// points the file may make, and its times.
vorn::ProcessLimits converter_limits(uint64_t bytes) {
    const uint64_t cpu = vorn::kConvertSeconds + vorn::kConvertSecondsPerMb * (bytes >> 20);
    return {vorn::memory_for_bytes(bytes), vorn::points_for_bytes(bytes) * vorn::kPageBytesPerPoint, cpu,
            cpu * vorn::kConvertWaitPerCpu * 1000};
}


// The errno of a write the converter failed on, 0 when it did not end for one: ended by the
// file size limit this process runs under (below the page's own), or failed in a folder that
// cannot be written (a full disk: neither converter says why, or not so that it can be told).
int failed_write(const vorn::ProcessEnd& end, const vorn::ProcessLimits& limits, uint64_t out_bytes,
                 const std::string& dir) {
    if (end.kind == vorn::ProcessEnd::signalled && end.code == SIGXFSZ && out_bytes < limits.file_size) return EFBIG;
    const bool failed = end.kind == vorn::ProcessEnd::exited && end.code != 0;
    return failed ? vorn::folder_write_error(dir, vorn::kWriteProbeBytes) : 0;
}

// Runs a converter within its limits up to the end of its polls. When a limit, the polls, a
// failed write or a stop ended it: false, its output gone (remove_out) and the operator told
// which (a stop ends the import quietly: the run ends, or the operator asked for it). *end: how
// it ended. cwd: the folder it runs and writes in, the converter folder when empty.
bool converter_ran(Cengine& e, const std::vector<std::string>& argv, const std::string& out,
                   const vorn::ProcessLimits& limits, const char* kind, const std::function<void()>& remove_out,
                   vorn::ProcessEnd* end, const vorn::ChildSetup& setup = {}, const std::string& cwd = {}) {
    const std::string& dir = cwd.empty() ? e.m_pdf_dir : cwd;
    vorn::LimitedProcess converter(argv, dir, limits, setup);
    if (!converter.started()) {
        const std::string tool = std::filesystem::path(argv[0]).filename().string();
        const std::string en = vorn::c_format("can not start the %s converter ", kind) + tool,
                          zh = vorn::c_format("不能启动%s转换程序 ", kind) + tool;
        e.message(en.c_str(), zh.c_str());
        end->kind = vorn::ProcessEnd::exited;
        end->code = -1;
        return false;
    }
    *end = converter.wait(50, e.m_convert_polls, [&] { return size_of(out) > limits.file_size; });
    // The folder is asked before the output goes: a full disk is still full.
    if (const int err = failed_write(*end, limits, size_of(out), dir)) {
        remove_out();
        const std::string why = vorn::write_failed_text(out, err);
        e.message(why.c_str(), why.c_str());
        return false;
    }
    const Overrun over = overrun(*end, limits, size_of(out), kind);
    if (!over.limit && end->kind != vorn::ProcessEnd::stopped && end->kind != vorn::ProcessEnd::timed_out) return true;
    remove_out();
    if (end->kind == vorn::ProcessEnd::timed_out) {
        const std::string text = vorn::c_format("convert %s time out", kind);
        e.message(text.c_str(), text.c_str());
    } else if (over.limit) {
        e.message(over.en.c_str(), over.zh.c_str());
    }
    return false;
}

// The last line a converter wrote on standard error, as its reason, at most a line's length.
std::string converter_reason(const std::string& err) {
    std::string_view t = err;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    const size_t nl = t.find_last_of('\n');
    if (nl != std::string_view::npos) t = t.substr(nl + 1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    constexpr size_t kLongest = 200;
    return std::string(t.substr(0, kLongest));
}

// The converter of the PDF route: mutool from the converter folder or the PATH (the SVG route),
// else the DXF converter in the converter folder; empty after the message when there is none.
std::string pdf_converter(Cengine& e, bool* svg) {
    std::string program = e.m_pdf_dir + "mutool";
    *svg = vorn::file_exists(program) || !(program = vorn::find_in_path("mutool")).empty();
    if (*svg) return program;
    program = e.m_pdf_dir + "pdf2xxx";
    if (vorn::file_exists(program)) return program;
    e.message("can not find pdf/mutool", "pdf文件夹里面没找到mutool");
    return {};
}

// Every import of this program folder, in this process or another (a second batch run, a hot
// folder), writes the same page files: one at a time, from clearing them to reading and
// removing them, so that none reads another's drawing. A lock that cannot be taken is no sign
// that nobody converts: the file is refused, naming the lock. False after the message.
bool lock_converter_files(Cengine& e, vorn::FileLock* lock) {
    const std::string lock_path = e.m_pdf_dir + "convert.lock";
    switch (lock->acquire(lock_path, 50, e.m_convert_polls)) {
    case vorn::FileLock::Result::held: return true;
    case vorn::FileLock::Result::busy:
        if (!vorn::stop_requested())
            e.message("the pdf converter is busy with another file", "pdf转换程序正在转换另一个文件");
        return false;
    case vorn::FileLock::Result::failed: {
        const std::string why = vorn::own_format(vorn::Own::lock_failed, lock_path.c_str(), std::strerror(errno));
        e.message(why.c_str(), why.c_str());
        return false;
    }
    }
    return false;
}

// The full path of a file the converters are given: they run in the converter folder, so a
// path relative to ours must not be read relative to that one.
std::string full_path(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.string();
}

// False when the system has no font at all (fontconfig's fc-list finds none): the SVG library
// would then draw each character as a box, which would be cut. True when it cannot tell.
bool system_has_font(Cengine& e) {
    const std::string fc_list = vorn::find_in_path("fc-list");
    if (fc_list.empty()) return true;
    vorn::ProcessLimits limits;
    limits.waiting_ms = converter_limits(0).waiting_ms;
    vorn::LimitedProcess list({fc_list, "-q"}, e.m_pdf_dir, limits);
    if (!list.started()) return true;
    const vorn::ProcessEnd end = list.wait(50, e.m_convert_polls, [] { return false; });
    return !(end.kind == vorn::ProcessEnd::exited && end.code == 1);
}

// The PDF route under the converter lock: src (a PDF) converted by program within limits and
// its page read. name: the file the operator opened, as the messages name it; count_pages: a
// PDF of several pages says which was read.
int read_converted_pdf(Cengine& e, const std::string& program, bool svg, const std::string& src, const std::string& name,
                       const vorn::ProcessLimits& limits, bool count_pages) {
    const std::string out = e.m_pdf_dir + (svg ? "zzz1.svg" : "zzz.dxf");
    // Only page 1 is read: the converter is asked for it alone, so that a PDF of thousands of
    // pages neither takes their time nor leaves their files.
    std::vector<std::string> argv = svg ? std::vector<std::string>{program, "convert", "-O", "text=path", "-o",
                                                                   "zzz%d.svg", src, "1"}
                                        : std::vector<std::string>{program, src, out};
    auto remove_out = [&] {
        if (svg) remove_page_files(e.m_pdf_dir);
        else std::remove(out.c_str());
    };
    remove_out();
    // The drawing is cleared only by the reader of the output: a converter that fails leaves
    // the drawing as it was.
    vorn::ProcessEnd end;
    if (!converter_ran(e, argv, out, limits, "pdf", remove_out, &end))
        return end.kind == vorn::ProcessEnd::exited && end.code == -1 ? 1 : 2;
    // The count the file states costs a few reads; only a file that does not state it plainly
    // takes a second converter process.
    int pages = 0;
    std::optional<PageCount> count;
    if (svg && count_pages && vorn::file_exists(out) && (pages = vorn::pdf_stated_pages(src)) < 0)
        count.emplace(program, src, e.m_pdf_dir);
    int rc = 1;
    const bool refused_before = vorn::points_refused();
    if (vorn::file_exists(out)) rc = svg ? e.read_svg(out) : e.read_dxf(out);
    // A page past the PDF's point budget was refused by its reader as too large: that is the
    // one message, the converter did its part.
    const bool too_large = !refused_before && vorn::points_refused();
    remove_out();
    if (rc == 0) {
        if (!svg) {
            e.del_full_span_lines();
            e.end_edit(20);
        }
        if (count) pages = count->pages(e.m_convert_polls);
        if (pages > 1) {
            const std::string en = vorn::c_format("page 1 of %d read", pages);
            const std::string zh = vorn::c_format("读取了%d页中的第1页", pages);
            show_output_line(e.lang_text(en.c_str(), zh.c_str()));
        }
        return 0;
    }
    if (too_large) return rc;
    const std::string en = "the pdf converter could not convert " + name, zh = "pdf转换失败: " + name;
    e.message(en.c_str(), zh.c_str());
    return rc;
}

}  // namespace

int Cengine::import_pdf(const std::string& path) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        // The page is read within the points the PDF may make, not those of its page file.
        vorn::PointBudget budget(path);
        bool svg = false;
        const std::string program = pdf_converter(*this, &svg);
        if (program.empty()) return 2;
        const std::string src = full_path(path);
        vorn::FileLock lock;
        if (!lock_converter_files(*this, &lock)) return 2;
        // The operator learns which file failed and that the converter failed, not its command
        // line or its scratch files.
        const std::string name = std::filesystem::path(path).filename().string();
        return read_converted_pdf(*this, program, svg, src, name, converter_limits(size_of(src)), true);
    });
}

namespace vorn {
namespace {

// What the SVG library's drawing of an SVG left out, to be named once the page is read, and the
// margins of the page it drew on.
struct SvgDrawn {
    PageMargins margins;
    int texts = 0;       // text elements, when the system has no font
    int references = 0;  // to other files, not followed
    int unloaded = 0;    // pictures it could not load
};

// The SVG library's files in the converter folder: the PDF it draws, and the style sheet that
// leaves out text without a font.
constexpr const char* kSvgPdf = "zzzsvg.pdf";
constexpr const char* kSvgCss = "zzzsvg.css";

void remove_svg_files(const Cengine& e) {
    std::remove((e.m_pdf_dir + kSvgPdf).c_str());
    std::remove((e.m_pdf_dir + kSvgCss).c_str());
}

// The SVG library's run of the route, under the converter lock: the drawing src drawn into its
// PDF file. 0 drawn; else the import's result, after the message.
int draw_svg(Cengine& e, const std::string& rsvg, bool svg, const std::string& src, const std::string& name,
             const ProcessLimits& limits, SvgDrawn* drawn) {
    const std::string pdf = e.m_pdf_dir + kSvgPdf, css = e.m_pdf_dir + kSvgCss;
    auto remove_pdf = [&] { remove_svg_files(e); };
    remove_pdf();
    // Sizes keep their units: px at 96 an inch, as drawing programs take them.
    std::vector<std::string> argv{rsvg, "-f", "pdf", "-d", "96", "-p", "96", "-o", pdf};
    // What lies outside the drawing's page is cut, as the SVG reader cuts it: the library
    // leaves out what lies wholly outside its page, so it is given a page with wide margins,
    // which the read of the page takes off again.
    double w = 0, h = 0;
    if (svg && svg_page_points(src, &w, &h)) {
        drawn->margins = {kSvgMargin, kSvgMargin, h, true, w};
        for (const std::string& a : {std::string("--page-width"), c_format("%.4fpt", w + 2 * kSvgMargin),
                                     std::string("--page-height"), c_format("%.4fpt", h + 2 * kSvgMargin),
                                     std::string("--left"), c_format("%.4fpt", kSvgMargin), std::string("--top"),
                                     c_format("%.4fpt", kSvgMargin)})
            argv.push_back(a);
    }
    // Text with no font to draw it in is left out, and named, rather than cut as boxes.
    const SvgRouteFacts facts = svg_route_facts(src);
    drawn->references = facts.external_references;
    if (facts.text_elements > 0 && !system_has_font(e)) {
        drawn->texts = facts.text_elements;
        if (!write_file_atomic(css, "text { display: none !important; }\n")) {
            const std::string why = write_failed_text(css, errno);
            e.message(why.c_str(), why.c_str());
            return 2;
        }
        argv.insert(argv.end(), {"-s", css});
    }
    // The library reads the drawing on its standard input: with no file to stand beside, a
    // reference to another one (a picture, a clone, an included text, a style sheet) has nothing
    // to be found against and is not followed, whether it names a file beside the drawing, a
    // FIFO that would hold the run or a device. Its log (on standard output) names each
    // picture it could not load.
    ChildSetup setup;
    setup.input = src;
    setup.env = {"RSVG_LOG=1"};
    setup.output_kept = true;
    setup.counted_line = "could not load image \"data:";
    ProcessEnd end;
    if (!converter_ran(e, argv, pdf, limits, "svg", remove_pdf, &end, setup))
        return end.kind == ProcessEnd::exited && end.code == -1 ? 1 : 2;
    drawn->unloaded = end.counted;
    if (end.kind == ProcessEnd::exited && end.code == 0 && file_exists(pdf)) return 0;
    remove_pdf();
    const std::string why = converter_reason(end.err);
    const std::string en = "the svg converter could not draw " + name + (why.empty() ? "" : ": " + why);
    const std::string zh = "svg转换失败: " + name + (why.empty() ? "" : ": " + why);
    e.message(en.c_str(), zh.c_str());
    return 2;
}

}  // namespace
}  // namespace vorn

int vorn::import_svg(Cengine& e, const std::string& path) {
    return refused_when_out_of_memory(e, nullptr, [&]() -> int {
        PointBudget budget(path);
        const int direct = read_svg_direct(e, path);
        if (direct != kSvgOutsideSubset) return direct;
        // The file holds what only a full SVG engine draws: the SVG library draws it into a PDF,
        // which takes the PDF route. A missing or failing converter refuses the file with its
        // reason; the drawing stays as it was.
        const std::string held = not_read().text(e.m_language);
        reset_not_read();
        const std::string name = std::filesystem::path(path).filename().string();
        std::string rsvg = e.m_pdf_dir + "rsvg-convert";
        if (!file_exists(rsvg)) rsvg = find_in_path("rsvg-convert");
        if (rsvg.empty()) {
            // The reader stopped at the first thing it would pass over: that one is named.
            const std::string en = "can not find rsvg-convert (Debian's librsvg2-bin) to draw what " + name +
                                   " holds beyond the svg reader (the first: " + held + ")";
            const std::string zh = "没找到rsvg-convert (Debian的librsvg2-bin), 无法绘制" + name + "中svg读取程序不读的内容 (第一个: " +
                                   held + ")";
            e.message(en.c_str(), zh.c_str());
            return 2;
        }
        bool svg = false;
        const std::string program = pdf_converter(e, &svg);
        if (program.empty()) return 2;
        const std::string src = full_path(path);
        FileLock lock;
        if (!lock_converter_files(e, &lock)) return 2;
        const uint64_t bytes = size_of(src);
        const ProcessLimits limits = converter_limits(bytes);
        const std::string pdf = e.m_pdf_dir + kSvgPdf;
        SvgDrawn drawn;
        if (const int rc = draw_svg(e, rsvg, svg, src, name, limits, &drawn); rc != 0) return rc;
        // The PDF's converter is given the memory and page the SVG's size allows, as the PDF is
        // compressed, or the PDF's where that is more; its time is the SVG's, whatever the
        // library wrote (a picture of every filter makes megabytes).
        ProcessLimits pdf_limits = converter_limits(std::max(bytes, size_of(pdf)));
        pdf_limits.cpu_seconds = limits.cpu_seconds;
        pdf_limits.waiting_ms = limits.waiting_ms;
        set_page_margins(drawn.margins);
        const int rc = read_converted_pdf(e, program, svg, pdf, name, pdf_limits, false);
        set_page_margins({});
        remove_svg_files(e);
        if (rc != 0) return rc;
        note_read("drawn by rsvg-convert: the svg holds what the svg reader does not read",
                  "由rsvg-convert绘制: 此svg含有svg读取程序不读的内容");
        if (drawn.texts > 0) report_also_not_read("text without a font", "没有字体的文字", drawn.texts, e.m_language);
        if (drawn.references > 0)
            report_also_not_read("external reference", "外部引用", drawn.references, e.m_language);
        if (drawn.unloaded > 0)
            report_also_not_read("image that could not be loaded", "不能载入的图像", drawn.unloaded, e.m_language);
        return 0;
    });
}

bool vorn::is_postscript(const std::string& path) {
    std::string head;
    if (read_file_start(path, &head, 4) != ReadResult::ok) return false;
    return head.compare(0, 2, "%!") == 0 || head == "\xC5\xD0\xD3\xC6";
}

namespace vorn {
namespace {

// Ghostscript works in a folder of its own, made afresh for each file and removed after it: it
// reads a private copy there and writes its PDF there, the one folder its safe mode lets the
// drawing write to, so that nothing a drawing writes outlives the read or reaches another file.
constexpr const char* kPsDir = "zzzps";

class PsFolder {
public:
    explicit PsFolder(std::string dir) : dir_(std::move(dir)) { remove(); }
    ~PsFolder() { remove(); }
    PsFolder(const PsFolder&) = delete;
    PsFolder& operator=(const PsFolder&) = delete;
    const std::string& dir() const { return dir_; }
    void remove() const {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::string dir_;
};

// The reason Ghostscript gave: its error line ("Error: /undefined in foo") rather than its last,
// which only says that it gave up.
std::string ghostscript_reason(const std::string& err) {
    const size_t at = err.rfind("Error: ");
    if (at == std::string::npos || (at > 0 && err[at - 1] != '\n')) return converter_reason(err);
    return converter_reason(err.substr(0, err.find('\n', at)));
}

// Ghostscript's run of the route, under the converter lock: the PostScript drawing at path
// copied into the folder and drawn into the PDF pdf there. 0 drawn; else the import's result,
// after the message.
int draw_postscript(Cengine& e, const std::string& gs, const std::string& path, const std::string& name,
                    const std::string& pdf, const ProcessLimits& limits, const PsFolder& folder) {
    const std::string copy = folder.dir() + "/drawing.ps";
    if (!make_dir(folder.dir())) {
        const std::string why = write_failed_text(folder.dir(), errno);
        e.message(why.c_str(), why.c_str());
        return 2;
    }
    if (std::error_code ec; !std::filesystem::copy_file(path, copy, ec)) {
        if (probe_for_reading(path) != ReadResult::ok) {
            open_failed_message(e, path);
            return -1;
        }
        const std::string why = write_failed_text(copy, ec.value());
        e.message(why.c_str(), why.c_str());
        return 2;
    }
    // Without a page size of its own a drawing is put on A4 whatever the machine's paper is. Its
    // temporary files go to its folder: the system's would be a folder it may write to.
    const std::vector<std::string> argv{gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dEPSCrop",
                                        "-sPAPERSIZE=a4", "-sOutputFile=" + pdf, copy};
    ChildSetup setup;
    setup.env = {"TMPDIR=" + folder.dir(), "TEMP=" + folder.dir()};
    // Its error lines go to its standard output.
    setup.output_kept = true;
    ProcessEnd end;
    auto remove_pdf = [&] { std::remove(pdf.c_str()); };
    if (!converter_ran(e, argv, pdf, limits, "postscript", remove_pdf, &end, setup, folder.dir()))
        return end.kind == ProcessEnd::exited && end.code == -1 ? 1 : 2;
    if (end.kind == ProcessEnd::exited && end.code == 0 && size_of(pdf) > 0) return 0;
    const std::string why = ghostscript_reason(end.err);
    // Safe mode refuses a file's reading or writing as an invalid access, its removal or
    // renaming as an I/O error: a drawing has no file to remove.
    if (why.find("/invalidfileaccess") != std::string::npos || why.find("--deletefile--") != std::string::npos ||
        why.find("--renamefile--") != std::string::npos) {
        const std::string en = "the postscript converter refused " + name + ": it reads or writes files outside its own";
        const std::string zh = "postscript转换程序拒绝了" + name + ": 它读写自身以外的文件";
        e.message(en.c_str(), zh.c_str());
        return 2;
    }
    const std::string en = "the postscript converter could not draw " + name + (why.empty() ? "" : ": " + why);
    const std::string zh = "postscript转换失败: " + name + (why.empty() ? "" : ": " + why);
    e.message(en.c_str(), zh.c_str());
    return 2;
}

}  // namespace
}  // namespace vorn

int vorn::import_postscript(Cengine& e, const std::string& path) {
    return refused_when_out_of_memory(e, nullptr, [&]() -> int {
        PointBudget budget(path);
        const std::string name = std::filesystem::path(path).filename().string();
        if (!is_postscript(path)) {
            if (probe_for_reading(path) != ReadResult::ok) {
                open_failed_message(e, path);
                return -1;
            }
            const std::string en = name + " is not PostScript: it does not begin with %!";
            const std::string zh = name + "不是PostScript文件: 它不以%!开头";
            e.message(en.c_str(), zh.c_str());
            return -2;
        }
        std::string gs = e.m_pdf_dir + "gs";
        if (!file_exists(gs)) gs = find_in_path("gs");
        if (gs.empty()) {
            const std::string en = "can not find gs (Debian's ghostscript) to draw " + name;
            const std::string zh = "没找到gs (Debian的ghostscript), 无法绘制" + name;
            e.message(en.c_str(), zh.c_str());
            return 2;
        }
        bool svg = false;
        const std::string program = pdf_converter(e, &svg);
        if (program.empty()) return 2;
        FileLock lock;
        if (!lock_converter_files(e, &lock)) return 2;
        const uint64_t bytes = size_of(path);
        const ProcessLimits limits = converter_limits(bytes);
        const PsFolder folder(e.m_pdf_dir + kPsDir);
        const std::string pdf = folder.dir() + "/drawing.pdf";
        if (const int rc = draw_postscript(e, gs, full_path(path), name, pdf, limits, folder); rc != 0) return rc;
        // As on the SVG route: the PDF's converter may take the memory and page of the larger of
        // the two files, and the time of the drawing's.
        ProcessLimits pdf_limits = converter_limits(std::max(bytes, size_of(pdf)));
        pdf_limits.cpu_seconds = limits.cpu_seconds;
        pdf_limits.waiting_ms = limits.waiting_ms;
        return read_converted_pdf(e, program, svg, pdf, name, pdf_limits, true);
    });
}
