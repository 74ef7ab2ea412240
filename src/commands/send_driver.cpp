// The send driver (CvornDoc::SendToMachine): warns about parts outside the work area, runs the
// paging, divides each page between the beams or heads, has each head's part carried by its
// transport and writes the day's send log and job copy. Also "all send near"; the two page
// selections a send makes are the engine's (engine/pages.cpp).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "commands/handler_common.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "machine/feedback.h"
#include "machine/transfer.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/write_report.h"

namespace {

constexpr int kBothBeams = 11;
constexpr int kAllHeads = 1111;
const int kDriverHeadDigit[4] = {1, 10, 100, 1000};

using vorn::handlers::box_in_language;

int page_error() {
    box_in_language("page error", "分页错误");
    return 1;
}

int count_closed_pieces(const Cengine& e) {
    int n = 0;
    for (const auto& p : e.m_pieces) {
        bool all = true;
        for (const auto& pl : p->plines) all = all && pl->is_closed(1);
        if (all) ++n;
    }
    return n;
}

// The work-area warning of one side ("Y+", "X-", ...): the part outside is not sent, the send
// goes on. Both languages say both halves; the Chinese of the unpaged Y warnings has always
// had a space before the side.
void warn_side(const char* side, const char* zh_gap = "") {
    box_in_language(vorn::c_format("out of range %s: the part outside will not be sent", side),
                    vorn::c_format("有图形超出范围%s%s,超出部分不会发送", zh_gap, side));
}

void warn_outside(Cengine& e) {
    if (e.m_paging_on) {
        if (!e.m_page_along_y) {
            if (e.m_ext_max_y > e.m_work_y + 1) warn_side("Y+");
            if (e.m_ext_min_y < 0) warn_side("Y-");
        } else {
            if (e.m_ext_max_x > e.m_work_x + 1) warn_side("X+");
            if (e.m_ext_min_x < 0) warn_side("X-");
        }
        return;
    }
    if (e.m_work_y > 1250) {
        if (e.m_ext_max_y > e.m_work_y + 1) warn_side("Y+", " ");
        if (e.m_ext_min_y < 0) warn_side("Y-", " ");
    }
    if (e.m_work_x > 1550) {
        if (e.m_ext_max_x > e.m_work_x + 1) warn_side("X+");
        if (e.m_add_file_remain_workrect != 1 && e.m_ext_min_x < 0) warn_side("X-");
    }
}

// Starts a page run when none is set up: 0 ready, else the driver's result. The beam layouts
// split without adjusting the last page.
int start_run(Cengine& e, int split_fail) {
    if (e.m_page_step >= 0.1) return 0;
    const int adjust = e.m_beams >= 2 ? 0 : (e.m_adjust_last_page ? 1 : 0);
    if (e.split_pages(adjust) != 0) return split_fail;
    if (e.first_page() != 0) return page_error();
    return 0;
}

void cmd_1057(Cengine& e, int head_index, bool show) {
    e.send_machine_cmd("cmd(1057)", 10, head_index);
    if (show) show_output_line(vorn::c_format("cmd(1057) to head%d", head_index + 1));
}

std::string local_time(const char* fmt, const std::tm& t) {
    char buf[64];
    return std::string(buf, std::strftime(buf, sizeof buf, fmt, &t));
}

// The job of one head over the chosen transport.
int send_one(Cengine& e, int head, int transport) {
    if (transport == 1) {
        int r = e.write_ufl(0, head, e.m_usb_file_number);
        if (r == kWriteCannotCreate) {
            std::string path = vorn::join_path(e.m_usb_dir, vorn::c_format("ufile_%d.ufl", e.m_usb_file_number));
            box_in_language("can not open " + path, "请检查文件是否被占用,不能打开文件 " + path);
        }
        return r;
    }
    if (transport == 2) return e.build_plotter_text(1);
    return e.send_to_net(0, head, 0.0, 0.0);
}

// Two beams (layout 2) and two beams of two heads (layout 3): 0 sent, else the driver's result.
int send_two_beams(CvornDoc& doc, Cengine& e) {
    if (e.m_paging_on) {
        e.m_one_page_send = 1;
        if (int r = start_run(e, 2)) return r;
    }
    if (e.m_beams == 3 && e.m_beam_split == 0) e.beam_split_position();
    if (e.m_beam2_mode == 1) {
        doc.OnAllSendNear();
        return 0;
    }
    if (e.m_beam2_mode != 0 && (e.m_beam2_mode < 2 || e.m_beam2_mode > 4)) return 0;
    e.m_send_heads = kBothBeams;
    e.m_page_total = e.m_beam_sel_count[0] = e.m_beam_sel_count[1] = 0;
    const double pos = e.m_page_step;
    if (e.m_paging_on) e.select_this_page();
    else e.select_in_work_area();
    e.m_page_total = e.count_selected_plines(1);
    const int page = e.m_now_page + 1;
    if (e.m_beam2_mode == 4 && e.m_pen_filter != 2 && e.m_pen_filter != 4 && e.m_page_count > 1 &&
        e.m_head_distance > e.m_origin_x && e.m_close_to_axis) {
        box_in_language(vorn::c_format("gap: %.2f: < safedist: %.2f", e.m_origin_x, e.m_head_distance),
            vorn::c_format("间隔: %.2f: 不能小于 安全距离: %.2f", e.m_origin_x, e.m_head_distance));
        return -2;
    }
    const bool checks = e.m_beams == 2;
    if (checks && e.m_paging_on && e.m_now_page >= e.m_page_count) {
        box_in_language(vorn::c_format("nowpage %d: >= pagecount:%d", page, e.m_page_count),
            vorn::c_format("这一版%d: 不能大于或等于 之前分页的总版数 %d", page, e.m_page_count));
        return -2;
    }
    for (int b = 0; b < 2; ++b) {
        e.assign_beam(b + 1);
        e.m_beam_sel_count[b] = e.count_selected_plines(1);
    }
    const int b1 = e.m_beam_sel_count[0], b2 = e.m_beam_sel_count[1];
    if (b1 + b2 < 1) {
        box_in_language("nothing in the work area", "幅面内没图形");
        return -1;
    }
    if (checks && e.m_pen_filter == 0) {
        if (b1 + b2 != e.m_page_total) {
            box_in_language(vorn::c_format("page%d: %d + %d != %d", page, b1, b2, e.m_page_total),
                vorn::c_format("这一版%d: 横梁1线条数:%d + 横梁2线条数:%d 不等于 总线条数:%d", page, b1, b2, e.m_page_total));
            return -2;
        }
        if (e.m_paging_on && e.m_now_page >= 0 && e.m_now_page < Cengine::kMaxPages) {
            for (int b = 0; b < 2; ++b) {
                const int want = e.m_beam_plines[b][e.m_now_page];
                if (e.m_beam_sel_count[b] != want) {
                    box_in_language(vorn::c_format("page %d:head%d  %d != %d", page, b + 1, e.m_beam_sel_count[b], want),
                        vorn::c_format("这一版%d: 横梁%d线条数 %d 不等于 之前分页的线条数 %d", page, b + 1,
                                       e.m_beam_sel_count[b], want));
                    return -2;
                }
            }
        }
    }
    if (b1 == 0) {
        e.m_send_heads = 10;
        e.free_head_lists(1);
        for (int t = 0; t < 2; ++t) {
            vorn::sleep_ms(20);
            cmd_1057(e, 0, false);
            e.m_last_line_index[0] = -1;
        }
        vorn::sleep_ms(20);
    }
    if (b2 == 0) {
        e.m_send_heads = 1;
        e.free_head_lists(2);
        for (int t = 0; t < 2; ++t) {
            vorn::sleep_ms(20);
            cmd_1057(e, 1, true);
            e.m_last_line_index[1] = -1;
        }
        vorn::sleep_ms(20);
    }
    for (int b = 0; b < 2; ++b) {
        if (e.m_beam_sel_count[b] == 0) continue;
        e.m_page_step = pos;
        e.assign_beam(b + 1);
        if (e.send_to_net(1, b + 1, 0.0, 0.0) != 0) return b == 0 ? 1 : 2;
        vorn::sleep_ms(100);
    }
    return 0;
}

// Two by two beams, four heads (layout 4).
int send_four_heads(Cengine& e) {
    if (e.m_paging_on) {
        e.m_one_page_send = 1;
        if (int r = start_run(e, 2)) return r;
    }
    if (e.m_beam2_mode == 1 || (e.m_beam2_mode != 0 && (e.m_beam2_mode < 2 || e.m_beam2_mode > 4))) return 0;
    e.m_send_heads = kAllHeads;
    e.m_page_total4 = 0;
    for (int& c : e.m_beam_sel_count) c = 0;
    const double pos = e.m_page_step;
    if (e.m_paging_on) e.select_this_page();
    else e.select_in_work_area();
    e.m_page_total4 = e.count_selected_plines(1);
    const int page = e.m_now_page + 1;
    const bool page_ok = e.m_now_page >= 0 && e.m_now_page < Cengine::kMaxPages;
    if (e.m_paging_on) {
        if (e.m_now_page >= e.m_page_count) {
            box_in_language(vorn::c_format("nowpage %d: >= pagecount:%d", page, e.m_page_count),
                vorn::c_format("这一版%d: 不能大于或等于 之前分页的总版数 %d", page, e.m_page_count));
            return -2;
        }
        const int want = page_ok ? e.m_page_plines[e.m_now_page] : -1;
        if (e.m_page_total4 != want) {
            box_in_language(vorn::c_format("page %d: %d != %d", page, e.m_page_total4, want),
                vorn::c_format("这一版%d: 总线条数 %d 不等于 之前分页的线条数 %d", page, e.m_page_total4, want));
            return -2;
        }
    }
    int sum = 0;
    for (int k = 0; k < 4; ++k) {
        e.assign_beam(k + 1);
        sum += e.m_beam_sel_count[k] = e.count_selected_plines(1);
    }
    const int* c = e.m_beam_sel_count;
    if (sum < 1) {
        box_in_language("nothing in the work area", "幅面内没图形");
        return -1;
    }
    if (sum != e.m_page_total4) {
        box_in_language(vorn::c_format("page%d: %d + %d + %d + %d != %d", page, c[0], c[1], c[2], c[3], e.m_page_total4),
            vorn::c_format("这一版%d: 横梁1线条数:%d + 横梁2线条数:%d + 横梁3线条数:%d + 横梁4线条数:%d 不等于 总线条数:%d",
                           page, c[0], c[1], c[2], c[3], e.m_page_total4));
        return -2;
    }
    if (e.m_paging_on && page_ok) {
        for (int k = 0; k < 4; ++k) {
            const int want = e.m_beam_plines[k][e.m_now_page];
            if (c[k] != want) {
                box_in_language(vorn::c_format("page %d:head%d  %d != %d", page, k + 1, c[k], want),
                    vorn::c_format("这一版%d: 横梁%d线条数 %d 不等于 之前分页的线条数 %d", page, k + 1, c[k], want));
                return -2;
            }
        }
    }
    for (int k = 0; k < 4; ++k) {
        if (c[k] != 0) continue;
        e.m_send_heads -= kDriverHeadDigit[k];
        e.free_head_lists(k + 1);
        cmd_1057(e, k, false);
        e.m_last_line_index[k] = -1;
        vorn::sleep_ms(20);
    }
    for (int k = 0; k < 4; ++k) {
        if (c[k] == 0) continue;
        e.m_page_step = pos;
        e.assign_beam(k + 1);
        if (e.send_to_net(1, k + 1, 0.0, 0.0) != 0) return k == 0 ? 1 : 2;
        if (k == 0) vorn::sleep_ms(100);
    }
    return 0;
}


// The day folder's copy of the job: NAME.pce, or NAME_2.pce and on when an earlier job (this
// file sent before, another file of that name, another run) has the name; the pages of one
// job sent one at a time share the copy they began. The name is taken by making the file, so
// two runs at once never pick the same one.
std::string job_copy_path(CvornDoc& doc, const Cengine& e) {
    const std::string dir = doc.m_log_dirs[2];
    const std::string job = e.m_file_path + '\n' + dir + e.m_job_name;
    const bool next_page = e.m_paging_on && e.m_one_page_send && e.m_page_step >= 0.1;
    if (next_page && job == doc.m_copy_job && vorn::file_exists(doc.m_copy_path)) return doc.m_copy_path;
    std::string path = dir + e.m_job_name + ".pce";
    for (int n = 2; n < 1000; ++n) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        if (errno != EEXIST) break;  // named when the copy is written
        path = dir + e.m_job_name + vorn::c_format("_%d.pce", n);
    }
    doc.m_copy_job = job;
    doc.m_copy_path = path;
    return path;
}

// Appends one line of twelve fields to the day's send log, with the header row first in a new
// file. 0 written, 1 not (named once on the output line: the file and the reason).
int append_send_log(CvornDoc& doc, const std::string (&fields)[12]) {
    Cengine& e = theEngine;
    auto csv = [](const std::string* f) {
        std::string line;
        for (int k = 0; k < 12; ++k) line += vorn::csv_field(f[k]) + (k < 11 ? "," : ",\r\n");
        return vorn::utf8_to_gbk(line);  // no length limit: a long file path is kept whole
    };
    static const std::string zh[12] = {"日期", "时间", "时", "分", "秒", "文件名",
                                       "分页", "片数", "线条数", "点数", "X跨度", "Y跨度"};
    static const std::string en[12] = {"date", "time", "hour", "minute", "second", "file",
                                       "page", "piece", "line", "point", "X span", "Y span"};
    // Opened for each line: the day's folder changes at midnight, and a file kept open would
    // take the next day's lines. The row goes out in one write, or not at all: a full disk
    // must not leave half a row for the next one to be glued to.
    const std::string path = doc.m_log_dirs[2] + "sendlog.csv";
    return vorn::append_log_reported(path, csv(e.m_language < 2 ? zh : en), csv(fields)) ? 0 : 1;
}

}  // namespace

CvornDoc::~CvornDoc() = default;

int CvornDoc::SendToMachine(int head, int transport) {
    Cengine& e = theEngine;
    // The warnings of what lies outside come first, for the operator to read before the job
    // goes; from there on what goes wrong is the send's own, told once in its outcome.
    if (!e.m_pieces.empty()) {
        e.update_extents(1);
        warn_outside(e);
    }
    SendOutcome outcome;
    return outcome.end(send_job(head, transport));
}

int CvornDoc::send_job(int head, int transport) {
    Cengine& e = theEngine;
    if (e.m_pieces.empty()) {
        box_in_language("the drawing is empty", "没图形");
        return -1;
    }
    if (e.m_special_mode == kSpecialProjectorHandOff) e.m_conti_extra_wait = 1;
    e.m_cam_mark_count = 0;
    e.m_cam_src_x[0] = e.m_cam_src_y[0] = e.m_cam_dst_x[0] = e.m_cam_dst_y[0] = 0.0;
    e.m_job_pieces = e.m_job_plines = 0;

    // A transfer that fails returns its result: nothing is logged as sent.
    if (e.m_beams == 0 || e.m_beams == 1) {
        e.m_job_pieces = e.piece_count();
        e.m_job_plines = e.count_plines(0);
        if (e.m_mark_mode) e.m_one_page_send = 1;
        e.m_send_heads = 1;
        const int tr = e.m_beams == 1 && transport == 2 ? 0 : transport;  // one beam of two heads: no USB
        auto send = [&]() { return send_one(e, head, tr); };
        if (!e.m_paging_on) {
            if (e.m_beams == 1) {
                if (e.m_close_to_axis) e.close_to_axis();
                e.beam_split_position();
            }
            if (int r = send()) return r;
            if (e.m_beams == 1) UpdateAllViews();
        } else if (e.m_one_page_send) {
            const bool started = e.m_page_step < 0.1;
            if (int r = start_run(e, 1)) return r;
            if (e.m_beams == 0 && started && e.m_add_file_remain_workrect)
                while (!e.m_last_page)
                    if (e.next_page() != 0) return page_error();
            if (e.m_beams == 1 && e.m_beam_split == 0) e.beam_split_position();
            if (int r = send()) return r;
            UpdateAllViews();
        } else {
            if (e.m_page_step < 0.1 && e.split_pages(e.m_adjust_last_page ? 1 : 0) != 0) return 1;
            if (e.first_page() != 0) return page_error();
            double split = 0;
            if (e.m_beams == 1) {
                e.beam_split_position();
                split = e.m_beam_split;
            }
            if (int r = send()) return r;
            int c = 1;
            e.m_first_page = 0;
            while (!e.m_last_page) {
                if (e.m_beams == 0 && tr == 0 && !e.m_ask_on_exit) {
                    vorn::sleep_ms(50);
                    if (e.query_pg0() == 0 && e.m_machine_page != c) {
                        box_in_language(vorn::c_format("machinepage!=page, %d != %d\na page command was lost", e.m_machine_page, c),
                            vorn::c_format("machinepage!=page, %d != %d\n丢失分页指令", e.m_machine_page, c));
                        return 1;
                    }
                }
                vorn::sleep_ms(50);
                if (e.next_page() != 0) return page_error();
                if (e.m_beams == 1) e.m_beam_split = split;
                if (int r = send()) return r;
                ++c;
            }
            UpdateAllViews();
        }
    } else if (e.m_beams == 2 || e.m_beams == 3 || e.m_beams == 4) {
        int r = e.m_beams == 4 ? send_four_heads(e) : send_two_beams(*this, e);
        if (r != 0) return r;
        e.end_edit(kEditSelectionOnly);
        UpdateAllViews();
    }
    // Continuous cutting ends when the heads finish what was sent here.
    e.m_last_page_sent = e.m_paging_on ? e.m_last_page : 1;

    if (e.m_auto_save_after_send && e.m_instance_mode == 0) {
        if (e.m_job_name.empty()) e.m_job_name = "temp";
        // Without today's folders the job copy is left out and the line goes to the day folder
        // kept from the last time they were made; with none kept, the line is left out too. The
        // box that names the folder and the reason says which.
        const std::string then = m_log_dirs[2].empty()
                                     ? vorn::own_text(vorn::Own::log_copy_left_out)
                                     : vorn::own_format(vorn::Own::log_copy_left_out_kept, m_log_dirs[2].c_str());
        if (MakeLogFolders(then) == 0) {
            const std::string copy = job_copy_path(*this, e);
            const bool ok = e.write_pce(copy, e.m_pce_version, 0) == 0;
            vorn::write_reported(copy, ok, errno);
            // The name was taken by an empty file: a copy not written leaves nothing behind.
            std::error_code ec;
            if (!ok && std::filesystem::file_size(copy, ec) == 0 && !ec) std::filesystem::remove(copy, ec);
        }
    }
    if (e.m_auto_save_after_send && e.m_instance_mode == 0 && !m_log_dirs[2].empty()) {
        std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        const bool one = e.m_one_page_send != 0;
        std::string pages = one ? vorn::c_format("%d#%d", e.m_now_page + 1, e.m_page_count)
                                : vorn::c_format("%d#%d", e.m_page_count, e.m_page_count);
        if (one) e.selection_extents(1);
        else e.update_extents(1);
        const double w = one ? e.m_sel_max_x - e.m_sel_min_x : e.m_ext_max_x - e.m_ext_min_x;
        const double h = one ? e.m_sel_max_y - e.m_sel_min_y : e.m_ext_max_y - e.m_ext_min_y;
        const std::string fields[12] = {
            local_time("%Y-%m-%d", t), local_time("%H:%M:%S", t), local_time("%H", t), local_time("%M", t),
            local_time("%S", t), e.m_file_path, pages,
            vorn::c_format("%d", one ? count_closed_pieces(e) : e.piece_count()),
            vorn::c_format("%d", one ? e.count_selected_plines(0) : e.count_plines(0)),
            vorn::c_format("%d", one ? e.count_selected_points() : e.count_points()), vorn::c_format("%.2f", w),
            vorn::c_format("%.2f", h)};
        // The job is at the machine: a log that cannot be written is named, and the send
        // still counts as done (a caller that retried a "failed" send would cut it twice).
        append_send_log(*this, fields);
    }
    if (e.m_sync_projector) {
        std::string name = "\xFF\xFE" + vorn::utf8_to_utf16le(e.m_job_name);
        vorn::write_file_reported(vorn::join_path(e.m_projector_dir, "0") + "/filename.txt", name);
    }
    e.set_paging_mode(0);
    return 0;
}

void CvornDoc::OnAllSendNear() {
    Cengine& e = theEngine;
    vorn::Operator* op = vorn::the_operator();
    auto finish = [&] {
        UpdateAllViews();
        if (op) op->focus_view();
    };
    if (e.m_paging_on && e.m_page_step < 0.1) {
        if (e.m_paging_mode) e.set_paging_mode(0);
        if (e.split_pages(e.m_adjust_last_page ? 1 : 0) != 0 || e.first_page() != 0) {
            e.end_edit(kEditSelectionOnly);
            finish();
            return;
        }
        if (e.first_page() != 0) {
            box_in_language("page error", "分页错误");
            return;
        }
    }
    if (e.m_beam_split == 0.0 && (e.m_beams == 1 || e.m_beams == 3) && e.beam_split_position() != 0) {
        box_in_language("head dist error", "分头出错");
        return;
    }
    e.update_extents(1);
    const bool near_one = e.m_work_x - e.m_ext_max_x > e.m_ext_min_x;
    e.m_send_heads = near_one ? 1 : 10;
    e.send_to_net(0, near_one ? 1 : 2, 0.0, 0.0);
    finish();
}

void CvornDoc::LogUnsent(const std::string& path, const char* en, const char* zh) {
    Cengine& e = theEngine;
    if (MakeLogFolders() != 0) return;
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // The page column carries what happened to the file; nothing of it went out.
    const std::string fields[12] = {local_time("%Y-%m-%d", t), local_time("%H:%M:%S", t), local_time("%H", t),
                                    local_time("%M", t), local_time("%S", t), path, e.lang_text(en, zh),
                                    "0", "0", "0", "0.00", "0.00"};
    append_send_log(*this, fields);
}
