// The import frame: the extension tables of the dispatchers and the common steps before and
// after every vector reader (src/import/frame.h). The HPGL and DXF parsers are in their files.
#include "import/frame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "import/not_read.h"
#include "import/svg_ai.h"
#include "platform/status.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "platform/text_stream.h"
#include "platform/work.h"

namespace vorn {

int open_text(const std::string& path, TextStream* in) {
    switch (in->open(path)) {
    case ReadResult::ok: return 0;
    case ReadResult::missing: return 1;
    default: return -1;
    }
}

namespace {

// What a reader opens at most (TextStream::open's and read_file's 1024 MB).
constexpr unsigned long long kReadLimit = 1ull << 30;

// A regular file past the read limit: its open was refused for its size, not because it could
// not be opened.
bool past_read_limit(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > kReadLimit;
}

}  // namespace

int read_text_shown(Cengine& e, const std::string& path, const std::function<int(TextStream&)>& read) {
    TextStream in;
    if (int rc = open_text(path, &in); rc != 0) {
        if (rc < 0) open_failed_message(e, path);
        return rc;
    }
    return read(in);
}

void open_failed_message(Cengine& e, const std::string& path) {
    // A read ended by a stop is no damaged file: it says so instead. The operator's Cancel
    // put the drawing back and wants no box, only the line that says so.
    if (stop_reason() == kStopCancel) {
        show_status(own_text(Own::read_cancelled), 0);
        return;
    }
    if (stop_requested()) {
        std::string en = "reading stopped\n\n" + path, zh = "读取已停止\n\n" + path;
        e.message(en.c_str(), zh.c_str());
        return;
    }
    if (probe_for_reading(path) == ReadResult::not_regular) return not_regular_message(e, path);
    if (past_read_limit(path)) {
        e.message("file too large", "文件太大");
        return;
    }
    std::string en = "open file failed\n\n" + path, zh = "打开文件失败\n\n" + path;
    e.message(en.c_str(), zh.c_str());
}

std::string file_refusal(const std::string& path, ImportFrom from, bool chinese) {
    auto say = [chinese](const char* en, const char* zh) { return std::string(chinese ? zh : en); };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return say("no such file", "文件不存在");
        if (errno == EACCES) return say("permission denied", "没有读取权限");
        return std::strerror(errno);
    }
    if (S_ISDIR(st.st_mode)) return say("is a folder", "这是一个文件夹");
    if (!S_ISREG(st.st_mode)) return say("not a regular file", "不是普通文件");
    if (::access(path.c_str(), R_OK) != 0) return say("permission denied", "没有读取权限");
    if (!extension_served(path, from)) {
        const size_t slash = path.find_last_of('/');
        return say("unknown file type: ", "不认识的文件类型: ") + (slash == std::string::npos ? path : path.substr(slash + 1));
    }
    // Asked before a byte is read: a sparse file of gigabytes is refused at once, not after it
    // was read through.
    if (st.st_size == 0) return say("empty file", "空文件");
    if (static_cast<unsigned long long>(st.st_size) > kReadLimit) return say("file too large", "文件太大");
    return "";
}

void not_regular_message(Cengine& e, const std::string& path) {
    e.message(not_regular_text(path, false).c_str(), not_regular_text(path, true).c_str());
}

void data_error_message(Cengine& e, const char* en_what, const char* zh_what) {
    std::string en = std::string("file data error\n\n") + en_what;
    std::string zh = std::string("文件数据错误\n\n") + zh_what;
    e.message(en.c_str(), zh.c_str());
}

ReadWatch::ReadWatch(const Cengine& e)
    : pieces(e.m_pieces.size()), remarks(e.m_remarks.size()),
      adding(e.m_add_file && e.m_special_mode != kSpecialFlipYOnOpen && e.m_special_mode != kSpecialFlipXOnOpen) {}

int ReadWatch::checked(Cengine& e, int rc, const std::string& path, bool quiet) const {
    bool nothing = adding ? e.m_pieces.size() <= pieces && e.m_remarks.size() <= remarks
                          : e.m_pieces.empty() && e.m_remarks.empty();
    if (rc != 0 || !nothing) return rc;
    if (!quiet) no_graph_message(e, path);
    return 1;
}

void no_graph_message(Cengine& e, const std::string& path) {
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    std::string en = "no graph in file: " + name, zh = "文件里没有图形: " + name;
    e.message(en.c_str(), zh.c_str());
}

// UTF-16 text has a NUL beside every ASCII character: a byte-order mark, or NULs on the same
// side of each of the first byte pairs of the first line. Other NULs (those that end the data
// of an NC file, a binary file's) are no sign of it.
bool refused_utf16(Cengine& e, TextStream& in, bool quiet) {
    std::string_view head = in.run();
    bool bom = head.size() >= 2 && ((head[0] == '\xFF' && head[1] == '\xFE') || (head[0] == '\xFE' && head[1] == '\xFF'));
    std::string_view first = head.substr(0, std::min<size_t>(head.find('\n'), 16));
    bool le = first.size() >= 2, be = le;
    for (size_t i = 0; i + 1 < first.size(); i += 2) {
        le = le && first[i] != '\0' && first[i + 1] == '\0';
        be = be && first[i] == '\0' && first[i + 1] != '\0';
    }
    if (!bom && !le && !be) return false;
    if (!quiet) data_error_message(e, "the file is UTF-16 text", "文件是UTF-16文本");
    return true;
}

KeptDrawing keep_drawing(Cengine& e, bool keep_document) {
    KeptDrawing k;
    bool appends = e.m_add_file && e.m_special_mode != kSpecialFlipYOnOpen && e.m_special_mode != kSpecialFlipXOnOpen;
    if (!appends && !keep_document) {
        k.how = KeptDrawing::How::aside;
        k.pieces = std::move(e.m_pieces);
        e.m_pieces.clear();
        k.remarks = std::move(e.m_remarks);
        e.m_remarks.clear();
    } else if (appends && e.m_add_file_remain_workrect) {
        k.how = KeptDrawing::How::copy;
        for (const auto& p : e.m_pieces) k.pieces.push_back(std::make_unique<Cpiece>(*p));
        k.remarks = e.m_remarks;
    }
    return k;
}

void restore_drawing(Cengine& e, KeptDrawing& k, const ReadStart& start) {
    ++e.m_no_edits;  // taking back what the read added changes nothing the operator had
    e.free_head_lists(0);
    if (k.how == KeptDrawing::How::new_only) {
        if (e.piece_count() > start.first_piece) e.m_pieces.resize(static_cast<size_t>(start.first_piece));
        if (static_cast<int>(e.m_remarks.size()) > start.first_remark)
            e.m_remarks.resize(static_cast<size_t>(start.first_remark));
    } else {
        // A signal ends the program: what the read built goes with the process.
        if (stop_reason() > 0) leave_to_exit(std::move(e.m_pieces));
        e.m_pieces = std::move(k.pieces);
        e.m_remarks = std::move(k.remarks);
    }
    --e.m_no_edits;
    if (k.how == KeptDrawing::How::aside) {
        // Clearing reset the undo ring; the read's own snapshot is of the empty document.
        e.reset_undo();
        e.m_pending_edit = 0;
    }
    k.how = KeptDrawing::How::new_only;
    e.update_extents(1);
}

void KeptDrawing::free() {
    ++theEngine.m_no_edits;
    pieces.clear();
    remarks.clear();
    --theEngine.m_no_edits;
}

namespace {

// Keeps what lies in the work area (and what lies left of it), shifted left by the gap, and
// marks the gap with a pen-0 line from the origin.
void keep_area(Cengine& e) {
    double gap = e.m_add_file_gap;
    std::vector<char> doomed(e.m_pieces.size(), 0);
    for (int i = e.piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *e.m_pieces[i];
        if (e.piece_in_work_area(i) || p.max_x < 0) p.move(-gap, 0);
        else doomed[i] = 1;
    }
    e.delete_pieces_marked(doomed);
    Cpline line;
    line.add_point(0, 0);
    line.add_point(gap, 0);
    e.add_pline(line);
}

// The start indices of what a read adds and, when appending, the old drawing's corner.
ReadStart start_of_read(Cengine& e) {
    ReadStart s;
    s.first_piece = e.piece_count();
    s.first_remark = static_cast<int>(e.m_remarks.size());
    if (e.m_add_file) {
        e.update_extents(1);
        s.old_max_x = e.m_ext_max_x;
        s.old_min_y = e.m_ext_min_y;
    }
    return s;
}

}  // namespace

ReadStart begin_read(Cengine& e, bool keep_document) {
    if (e.m_special_mode == kSpecialFlipYOnOpen || e.m_special_mode == kSpecialFlipXOnOpen) e.m_add_file = 0;
    if (e.m_add_file == 0 && !keep_document) e.new_document(nullptr);
    if (e.m_add_file && e.m_add_file_remain_workrect) keep_area(e);
    return start_of_read(e);
}

ReadStart begin_plain_read(Cengine& e, bool special_modes, const void* keep) {
    if (special_modes && (e.m_special_mode == kSpecialFlipYOnOpen || e.m_special_mode == kSpecialFlipXOnOpen)) e.m_add_file = 0;
    if (e.m_add_file == 0) e.new_document(keep);
    return start_of_read(e);
}

void place_beside(Cengine& e, const ReadStart& start, bool move_remarks) {
    double tx = start.old_max_x + (start.first_piece >= 1 ? e.m_add_file_gap : 0);
    double ty = start.old_min_y;
    double mx = 4e7, my = 4e7;
    for (int i = start.first_piece; i < e.piece_count(); ++i) {
        Cpiece& p = *e.m_pieces[i];
        p.calc_box(1);
        mx = std::min(mx, p.min_x);
        my = std::min(my, p.min_y);
    }
    double dx = tx - mx, dy = ty - my;
    for (int i = start.first_piece; i < e.piece_count(); ++i) e.m_pieces[i]->move(dx, dy);
    if (!move_remarks) return;
    for (int i = static_cast<int>(e.m_remarks.size()) - 1; i >= start.first_remark; --i) {
        e.m_remarks[i].x += dx;
        e.m_remarks[i].y += dy;
    }
}

void close_read_edit(Cengine& e, bool measured) {
    if (e.m_pending_edit == 0) return;
    e.reset_draw_state();
    e.reset_page_state();
    if (!measured) e.update_extents(1);
    if (e.m_sync_projector) e.write_spool_arr();
    e.m_pending_edit = 0;
}

}  // namespace vorn

namespace {

// The heap a read and the steps after it may grow by, for each byte of the file: the dense DXF
// sheet of flattened arcs, with its undo snapshot and the pieces made of it, peaks at 22.
constexpr uint64_t kHeapPerFileByte = 24;

enum class Reader { none, hpgl, hpgl_splt, dxf, arr, nc, gbr, ger, cut, json, xml, svg, eps, postscript, ai, pdf, picture, zzf, pce };

// One row of the dispatch tables: which dispatchers know the extension. Formats whose reader
// is not part of this build are listed with Reader::none so every dispatcher refuses them the
// way it refuses an unknown extension.
struct ReaderRow {
    const char* ext;
    Reader reader;
    bool open, preview, drop, command_line, history, hot_folder, batch;
};

constexpr ReaderRow kRows[] = {
    {"plt", Reader::hpgl, true, true, true, true, true, true, true},
    {"hpg", Reader::hpgl, true, true, true, true, true, true, false},
    {"hpgl", Reader::hpgl, true, true, true, true, true, true, false},
    {"pmd", Reader::hpgl, true, true, true, true, true, false, false},
    {"splt", Reader::hpgl_splt, true, true, true, false, true, false, false},
    {"ppd", Reader::hpgl, false, false, false, true, false, false, false},
    {"dxf", Reader::dxf, true, true, true, true, true, true, true},
    {"json", Reader::json, true, true, true, false, false, true, false},
    {"nc", Reader::nc, true, true, true, true, true, true, false},
    {"gbr", Reader::gbr, true, true, true, true, true, false, false},
    {"ger", Reader::ger, true, true, true, true, true, false, false},
    {"cut", Reader::cut, true, true, true, true, true, false, false},
    {"pdf", Reader::pdf, true, true, true, true, true, false, false},
    {"svg", Reader::svg, true, true, true, true, true, false, false},
    {"eps", Reader::eps, true, true, true, true, false, false, false},
    {"ps", Reader::postscript, true, true, true, true, false, false, false},
    {"xml", Reader::xml, true, true, true, false, true, false, false},
    {"ai", Reader::ai, true, true, true, true, true, false, false},
    {"zzf", Reader::zzf, true, true, true, false, true, true, false},
    {"tav", Reader::arr, true, true, true, true, true, false, false},
    {"arr", Reader::arr, true, true, true, true, true, false, false},
    {"pce", Reader::pce, true, true, true, true, true, true, false},
    {"jpg", Reader::picture, true, true, true, true, false, false, false},
    {"bmp", Reader::picture, true, true, true, true, false, false, false},
    {"png", Reader::picture, true, true, true, true, false, false, false},
};

bool row_serves(const ReaderRow& r, ImportFrom from) {
    switch (from) {
    case ImportFrom::open: return r.open;
    case ImportFrom::preview: return r.preview;
    case ImportFrom::drop: return r.drop;
    case ImportFrom::command_line: return r.command_line;
    case ImportFrom::history: return r.history;
    case ImportFrom::hot_folder: return r.hot_folder;
    case ImportFrom::batch: return r.batch;
    }
    return false;
}

std::string lower_ascii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The open command and the preview take what follows the last dot (the whole path without
// one); drop, command line, history and hot folders compare the path's tail with ".ext"; the
// batch file compares the last three characters.
bool matches(const std::string& path, const std::string& after_dot, const ReaderRow& r, ImportFrom from) {
    switch (from) {
    case ImportFrom::open:
    case ImportFrom::preview: return after_dot == r.ext;
    case ImportFrom::batch: {
        std::string ext = r.ext;
        return ext.size() == 3 && path.size() >= 3 && lower_ascii(path.substr(path.size() - 3)) == ext;
    }
    default: return vorn::iends_with(path, std::string(".") + r.ext);
    }
}

// The reader the extension names, as the dispatcher from calls it; -2 for an extension it
// does not serve.
int dispatch(Cengine& e, const std::string& path, ImportFrom from, bool* picture) {
    size_t dot = path.rfind('.');
    std::string after_dot = lower_ascii(dot == std::string::npos ? path : path.substr(dot + 1));
    for (const ReaderRow& r : kRows) {
        if (!row_serves(r, from) || !matches(path, after_dot, r, from)) continue;
        int mode = from == ImportFrom::hot_folder ? 1 : 0;
        // Checked here for every reader, also those that hand the path to a library or the
        // PDF converter: a FIFO or a device would hold them for ever.
        if (vorn::probe_for_reading(path) == vorn::ReadResult::not_regular) {
            vorn::not_regular_message(e, path);
            return -1;
        }
        switch (r.reader) {
        case Reader::hpgl: return e.read_hpgl(path, mode);
        case Reader::hpgl_splt: {
            e.m_splt = 1;
            int rc = e.read_hpgl(path, mode);
            e.m_splt = 0;
            return rc;
        }
        case Reader::dxf: return e.read_dxf(path);
        case Reader::arr: return e.read_arr(path);
        case Reader::nc: return e.read_nc_gerber_cut(path, 0, 1.0);
        // The file history has always read .gbr files in the NC dialect.
        case Reader::gbr: return e.read_nc_gerber_cut(path, from == ImportFrom::history ? 0 : 1, 1.0);
        case Reader::ger: return e.read_nc_gerber_cut(path, 2, 2.54);
        case Reader::cut: return e.read_nc_gerber_cut(path, 2, 1.0);
        case Reader::json: return e.read_json(path, 0);
        case Reader::xml: return e.read_xml(path);
        case Reader::svg: return vorn::import_svg(e, path);
        // Drawing programs write SVG under this name too.
        case Reader::eps: return vorn::is_postscript(path) ? vorn::import_postscript(e, path) : vorn::import_svg(e, path);
        case Reader::postscript: return vorn::import_postscript(e, path);
        case Reader::ai: return e.read_ai(path);
        case Reader::pdf: return e.import_pdf(path);
        case Reader::picture:
            *picture = true;
            return e.load_bitmap(path, 0);
        case Reader::zzf: return e.read_zzf(path);
        case Reader::pce: return e.read_pce(path, 0, 0);
        case Reader::none: break;
        }
        break;
    }
    if (from == ImportFrom::open) {
        std::string text = "can not open \"" + after_dot + "\"";
        e.message(text.c_str(), text.c_str());
    } else if (from == ImportFrom::command_line) {
        // A start file of a kind the command line does not read (.json, .xml, .zzf among
        // them) would otherwise end the run unread with no word of why.
        std::string en = "can not open \"" + after_dot + "\" from the command line";
        std::string zh = "命令行不能打开\"" + after_dot + "\"文件";
        e.message(en.c_str(), zh.c_str());
    }
    return -2;
}

}  // namespace

bool vorn::extension_served(const std::string& path, ImportFrom from) {
    size_t dot = path.rfind('.');
    const std::string after_dot = lower_ascii(dot == std::string::npos ? path : path.substr(dot + 1));
    for (const ReaderRow& r : kRows)
        if (r.reader != Reader::none && row_serves(r, from) && matches(path, after_dot, r, from)) return true;
    return false;
}

int Cengine::read_by_extension(const std::string& path, int from_int) {
    auto from = static_cast<ImportFrom>(from_int);
    vorn::ReadWatch watch(*this);
    // A reader that takes no notes must not leave the last file's on its read line.
    vorn::not_read().notes.clear();
    // The heap's pages for what the file may grow to are marked before the read first touches them.
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        vorn::expect_heap_growth(std::min<uint64_t>(st.st_size, SIZE_MAX / kHeapPerFileByte) * kHeapPerFileByte);
    bool picture = false;
    int rc = dispatch(*this, path, from, &picture);
    if (picture || from == ImportFrom::preview) return rc;
    return watch.checked(*this, rc, path, from == ImportFrom::hot_folder);
}

int Cengine::scale_remarks(double sx, double sy, int selected_only, double cx, double cy, int from) {
    if (sx == 1 && sy == 1) return 0;  // exact: only an explicit factor of 1 is no zoom
    for (int i = static_cast<int>(m_remarks.size()) - 1; i >= std::max(from, 0); --i) {
        Cremark& r = m_remarks[i];
        if (selected_only && !r.selected) continue;
        if (std::fabs(sx) > 3e-4) r.x = cx + (r.x - cx) * sx;
        if (std::fabs(sy) > 3e-4) {
            r.y = cy + (r.y - cy) * sy;
            r.size *= sy;
        }
    }
    return 0;
}
