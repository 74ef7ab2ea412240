// The label head's state machine and the label content: the head reports its progress as
// head 1's feedback code (51 moving to the label point, 48 there, 75 applying, 74 done, 3 / 40
// / 125 cutting started); vorn answers with the label's text and the step commands.
#include "machine/label_steps.h"

#include <algorithm>
#include <mutex>

#include "engine/engine.h"
#include "machine/label_out.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "machine/feedback.h"
#include "platform/text.h"
#include "platform/ticks.h"

LabelStepTiming g_label_step_timing;

namespace {

void stop_job(Cengine& e) {
    e.m_label_busy = 0;
    e.m_label_index = 0;
    e.mfunc_step = 0;
}

// Every label message goes to the status line and into a box.
void report(Cengine& e, const std::string& en, const std::string& zh) {
    show_status(e.m_language > 1 ? en : zh, 0);
    e.message(en.c_str(), zh.c_str());
}

void report_type_error(Cengine& e, int type) {
    std::string en, zh;
    label_type_texts(type, &en, &zh);
    report(e, en, zh);
}

bool item_exists(const Cengine& e, int run_type, int item) {
    if (item < 0) return false;
    if (run_type < 100) return item < e.piece_count();
    if (run_type < 200) return item < static_cast<int>(e.m_remarks.size());
    return false;
}

int head1_feedback(Cengine& e) {
    std::lock_guard<std::mutex> lock(e.m_lock_b);
    return e.m_head_status[0].feedback();
}

}  // namespace

void label_type_texts(int type, std::string* en, std::string* zh) {
    *en = vorn::c_format("label type error, label type = %d", type);
    *zh = vorn::c_format("贴标类型设置错了, 贴标类型 = %d", type);
}

void label_link_texts(const Cengine& e, std::string* en, std::string* zh) {
    *en = vorn::c_format("link label error, m_sockaccept = %d, m_sockcount=%d", e.m_sockaccept, e.m_sockcount);
    *zh = vorn::c_format("没连上标签机, m_sockaccept = %d, m_sockcount=%d", e.m_sockaccept, e.m_sockcount);
}

bool label_position(Cengine& e, int run_type, int item, double* x, double* y) {
    if (!item_exists(e, run_type, item)) return false;
    if (run_type < 100) {
        Cpiece& p = *e.m_pieces[static_cast<size_t>(item)];
        p.calc_box(1);
        *x = (p.min_x + p.max_x) / 2;
        *y = (p.min_y + p.max_y) / 2;
        if (e.m_label_behind == 1) *x = std::max(*x, p.max_x - 50);
    } else {
        *x = e.m_remarks[static_cast<size_t>(item)].x;
        *y = e.m_remarks[static_cast<size_t>(item)].y;
    }
    *x *= 100;
    *y *= 100;
    return true;
}

std::string label_content(Cengine& e, bool* type_ok) {
    const int type = e.m_label_run_type;
    const int item = e.m_label_index;
    *type_ok = true;
    if (type == 1) {
        if (!item_exists(e, type, item)) return {};
        Cpiece& p = *e.m_pieces[static_cast<size_t>(item)];
        p.calc_box(1);
        const double w = p.max_x - p.min_x + 0.001;
        const double h = p.max_y - p.min_y + 0.001;
        const std::string size = e.m_size_decimals ? vorn::c_format("%.1f*%.1f", w + 0.005, h + 0.005)
                                                   : vorn::c_format("%.0f*%.0f", w + 0.05, h + 0.05);
        return e.m_label_prefix + size + e.m_label_suffix;
    }
    if (type >= 101 && type <= 103) {
        if (!item_exists(e, type, item)) return {};
        return e.m_label_prefix + e.m_remarks[static_cast<size_t>(item)].text + e.m_label_suffix;
    }
    *type_ok = false;
    return {};
}

std::string gbk_prefix(const std::string& gbk, size_t max) {
    size_t end = 0;
    while (end < gbk.size()) {
        // A lead byte 0x81..0xFE starts a two-byte character.
        const size_t len = static_cast<unsigned char>(gbk[end]) >= 0x81 && end + 1 < gbk.size() ? 2 : 1;
        if (end + len > max) break;
        end += len;
    }
    return gbk.substr(0, end);
}

int send_label_content(Cengine& e, uint32_t* label_tick) {
    *label_tick = vorn::ticks_ms();
    const int type = e.m_label_run_type;
    bool type_ok = true;
    const std::string content = label_content(e, &type_ok);
    if (!type_ok) {
        stop_job(e);
        report_type_error(e, type);
    }
    const std::string buf = gbk_prefix(vorn::utf8_to_gbk(content), kLabelContentMax);
    if (buf.empty()) {
        stop_job(e);
        report(e, "have no char to label", "没有生成贴标内容");
        return 0;
    }
    const int n = static_cast<int>(buf.size());
    const int link = e.m_label_link;
    if (link != 0 && link != 1) return 0;
    if (link == 1 && (e.m_sockaccept <= 0 || e.m_sockcount != 1)) {
        std::string en, zh;
        label_link_texts(e, &en, &zh);
        stop_job(e);
        report(e, en, zh);
        return 0;
    }
    int r = 0;
    if (type == 102) r = label_print_text(e, buf.data(), n, link, 0);
    else if (type == 103) r = label_print_text(e, buf.data(), n, link, 1);
    else r = label_print(e, buf.data(), n, link);
    if (r != 0) {
        // A label the device would not take is not counted as printed.
        stop_job(e);
        report(e, vorn::c_format("label too long for the printer, %d bytes, not printed", n),
               vorn::c_format("贴标内容太长(%d字节), 没有打印", n));
    }
    return 0;
}

void label_step(Cengine& e, uint32_t* label_tick, uint32_t* repeat_tick) {
    const LabelStepTiming& t = g_label_step_timing;
    const int type = e.m_label_run_type;
    if (type < 1 || type > 199) {
        // No position exists for this source: the job never steps.
        stop_job(e);
        report_type_error(e, type);
        return;
    }
    if (!item_exists(e, type, e.m_label_index)) {
        stop_job(e);
        return;
    }
    if (e.m_label_busy != 1) return;
    const int f = head1_feedback(e);
    int& step = e.mfunc_step;

    auto fail = [&e](const std::string& en, const std::string& zh) {
        stop_job(e);
        report(e, en, zh);
    };
    auto step_error = [&] {
        fail(vorn::c_format("fbk: %d ,wrong state at this touch screen code,mfunc_step error : %d ", f, step),
             vorn::c_format("触摸屏提示:[ %d ]的时候状态错误,mfunc_step error : %d ", f, step));
    };
    auto timeout_test = [&] {
        if (e.m_label_busy == 1 && vorn::ticks_passed(*label_tick, t.timeout_ms))
            fail(vorn::c_format("fbk: %d ,timed out at this touch screen code,mfunc_step timeout : %d ", f, step),
                 vorn::c_format("触摸屏提示:[ %d ]的时候 超时,mfunc_step timeout : %d ", f, step));
    };
    // The content may stop the job (no text, no head): then the step is not taken.
    auto content = [&] {
        send_label_content(e, label_tick);
        return e.m_label_busy == 1;
    };
    auto send_at = [&e, type](int code) {
        double x = 0, y = 0;
        if (label_position(e, type, e.m_label_index, &x, &y))
            e.send_machine_text(vorn::c_format("cmd(1086,%d,%.0f,%.0f)", code, x, y), 0);
    };

    switch (f) {
    case 51:
        if (step == 0) {
            if (e.m_label_paper_out == 0 && !content()) return;
            step = 1;
        } else if (step != 1) {
            step_error();
        }
        return;
    case 48:
        if (step == 0) {
            if (!content()) return;
            step = 2;
        } else if (step == 1) {
            if (e.m_label_paper_out == 1 && !content()) return;
            step = 2;
        }
        if (step == 2) {
            if (vorn::ticks_passed(*label_tick, t.aim_wait_ms)) {
                if (e.m_label_check_status && label_status(e, 5, e.m_label_link) != 1) {
                    fail(vorn::c_format("fbk: %d ,have no label: no label paper came out,mfunc_step error : %d ", f, step),
                         vorn::c_format("触摸屏提示:[ %d ]的时候,没有出来标签纸,mfunc_step error : %d ", f, step));
                    return;
                }
                *label_tick = *repeat_tick = vorn::ticks_ms();
                send_at(2);
                step = 3;
            }
        } else if (step == 3) {
            // The repeat keeps the step's time, so a head that never takes the command times out.
            if (vorn::ticks_passed(*repeat_tick, t.repeat_ms)) {
                *repeat_tick = vorn::ticks_ms();
                send_at(2);
            }
        } else {
            step_error();
            return;
        }
        timeout_test();
        return;
    case 75:
        if (step == 3) step = 4;
        else if (step != 4) step_error();
        return;
    case 74:
        if (step == 3 || step == 4) {
            const int next = e.next_in_page(e.m_label_index);
            if (!item_exists(e, type, next)) {
                e.m_label_index = 0;
                if (e.m_label_mode != 0) {
                    step = 5;
                } else {
                    e.m_label_busy = 0;
                    step = 0;
                }
            } else {
                e.m_label_index = next;
                step = 0;
            }
            *label_tick = vorn::ticks_ms();
        }
        if (e.m_label_check_status && label_status(e, 5, e.m_label_link) != 0) {
            fail(vorn::c_format("fbk: %d ,have label: the label paper was not taken away,mfunc_step error : %d ", f, step),
                 vorn::c_format("触摸屏提示:[ %d ]的时候,标签纸没拿走,mfunc_step error : %d ", f, step));
            return;
        }
        if (step == 0) {
            if (e.m_label_busy == 1) {
                send_at(1);
                timeout_test();
            }
        } else if (step == 5) {
            if (e.m_label_busy == 1) {
                e.send_machine_text("cmd(1002)", 0);
                timeout_test();
            }
        } else {
            step_error();
        }
        return;
    case 40:
    case 3:
    case 125:
        if (step == 5) {
            e.m_label_busy = 0;
            step = 0;
            if (e.m_label_mode == 2) e.m_conti_cutting = 1;
        } else if (step != 0) {
            step_error();
        }
        return;
    case 41:
        return;
    default:
        fail(vorn::c_format("machine1 error, fbk: %d: machine 1 reported an error and the job ended\n\nsee the bottom "
                            "line of touch screen 1",
                            f),
             vorn::c_format("machine1 error,机器1出错导致退出,触摸屏提示:[ %d ] \n\n请查看触摸屏1最下面一行的提示信息", f));
        return;
    }
}
