// The Industry menu's remaining commands: the companion programs that lie beside vorn, how the
// background picture is turned and shown, its work rectangle, the camera's address, pens by
// size, and the industry selection that shapes the window at the next start.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

#include "commands/dialog_values.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/net.h"
#include "platform/operator.h"
#include "platform/process.h"
#include "settings/industry_sel.h"
#include "settings/pen_dialogs.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::eng;
using vorn::handlers::op;
using vorn::handlers::pick;
using vorn::handlers::focus_view;


// A one-value prompt on the picture, shown while the ask-parameters switch is on; true after
// OK with the typed value's integer part in *out.
bool ask_picture_value(CvornDoc& doc, const char* zh, const char* en, int preset, const char* note, int* out,
                       double* typed) {
    Cpar1 d;
    d.values[0] = preset;
    d.value_captions[0] = pick(zh, en);
    d.note = note;
    doc.reset_view_interaction();
    if (d.DoModal() != IDOK) return false;
    *typed = d.values[0];
    return typed_to_int(d.values[0], out);
}

}  // namespace

void CvornDoc::start_companion(const char* program, const char* folder, const char* zh_missing) {
    Cengine& e = eng();
    const std::string path = e.m_exe_dir + program;
    std::error_code ec;
    // A file that is there but may not be run is as good as missing: the operator is told where
    // the program is looked for.
    if (!std::filesystem::is_regular_file(path, ec) || access(path.c_str(), X_OK) != 0) {
        const std::string en = "this tool is not installed: its program is looked for at\n\n" + path,
                          zh = std::string(zh_missing) + "\n\n" + path;
        e.message(en.c_str(), zh.c_str());
        return;
    }
    std::string dir = e.m_exe_dir + folder;
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    vorn::start_unwaited({path}, dir);
}

void CvornDoc::OnMarkWin64() {
    start_companion("tool/mark64/mark_win64", "tool/mark64", "没找到软件, 请把软件放在tool文件夹下面");
}

void CvornDoc::OnProjector1() {
    start_companion("projector1", "", "没找到软件, 请把软件放在和vorn同一个文件夹下面");
}

void CvornDoc::OnImgToOutline() {
    start_companion("tool/Qx_Img2Outline/Qx_Img2Outline", "tool/Qx_Img2Outline",
                    "没找到软件, 请把软件放在tool文件夹下面");
}

void CvornDoc::OnPartSPBySize() {
    Cengine& e = eng();
    if (e.m_param_prompt) {
        CpartspDlg d = CpartspDlg::from(e);
        reset_view_interaction();
        if (!op() || op()->ask_pen_rules(d) != 1) {
            focus_view();
            return;
        }
        d.store(e);
        e.save_params(0);
    }
    e.assign_pens_by_size();
    e.end_edit(350);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnBmpShowStyle() {
    Cengine& e = eng();
    int style = 0;
    double typed = 0;
    if (e.m_param_prompt &&
        ask_picture_value(*this, "图片显示方式", "bmp show style", e.m_bmp_show_style,
                          pick(" 0:原始比例的原图\n 1:显示原图和机器幅面标识框\n 2:透视变换后的图\n 3:透视变换后充满幅面", ""),
                          &style, &typed)) {
        if (typed < 100) {
            {
                // The worker reloads the picture on the request and reads the style with it.
                std::lock_guard<std::mutex> lock(e.m_lock_a);
                e.m_picture_reload.store(1);
                e.m_bmp_show_style = style;
            }
            e.save_params(0);
        } else {
            std::lock_guard<std::mutex> lock(e.m_lock_a);
            for (double& v : e.m_bmp_corners_a) v = 0;
            for (double& v : e.m_bmp_corners_b) v = 0;
        }
    }
    UpdateAllViews();
    if (e.m_param_prompt) focus_view();
}

void CvornDoc::OnSetBmpWorkRect() {
    eng().set_bitmap_work_rect();
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnBmpRotateType() {
    Cengine& e = eng();
    int type = 0;
    double typed = 0;
    if (e.m_param_prompt &&
        ask_picture_value(*this, "图片旋转方式", "bmp rotate type", e.m_bmp_rotate_type,
                          pick(" 0:不旋转\n 1:旋转90度\n 2:旋转180度\n 3:旋转270度", " 0:0\n 1:90\n 2:180\n 3:270"),
                          &type, &typed)) {
        // Kept for the next load, which the worker may run: not saved.
        std::atomic_ref<int>(e.m_bmp_rotate_type).store(type, std::memory_order_relaxed);
    }
    UpdateAllViews();
    if (e.m_param_prompt) focus_view();
}

void CvornDoc::OnSetCameraIP() {
    Cengine& e = eng();
    if (e.m_param_prompt) {
        Cpar4 d;
        const char* const zh[4] = {"IP地址第1位数", "IP地址第2位数", "IP地址第3位数", "IP地址第4位数"};
        const char* const en[4] = {"IP 1", "IP 2", "IP 3", "IP 4"};
        for (int k = 0; k < 4; ++k) d.values[k] = e.m_camera_ip[k], d.value_captions[k] = pick(zh[k], en[k]);
        reset_view_interaction();
        if (d.DoModal() == IDOK) {
            // The typed value plus 0.1, so that 123 shown as 122.99999 stays 123.
            int ip[4] = {};
            bool ok = true;
            // A negative octet would truncate to 0 and pass: it is refused as typed.
            for (int k = 0; k < 4 && ok; ++k) ok = d.values[k] + 0.1 >= 0 && typed_to_int_quiet(d.values[k] + 0.1, &ip[k]);
            if (!ok || !vorn::host_octets_ok(ip)) {
                e.message("IP error", "IP地址错误");
            } else if (ip[0] != e.m_camera_ip[0] || ip[1] != e.m_camera_ip[1] || ip[2] != e.m_camera_ip[2] ||
                       ip[3] != e.m_camera_ip[3]) {
                for (int k = 0; k < 4; ++k) e.m_camera_ip[k] = ip[k];
                e.save_params(0);
            }
        }
    }
    UpdateAllViews();
    if (e.m_param_prompt) focus_view();
}

void CvornDoc::OnSelectIndustry() {
    Cengine& e = eng();
    int* const layout[6] = {&e.m_panel_start_tab,     &e.m_show_toolbar1,   &e.m_show_toolbar2,
                            &e.m_show_machine_window, &e.m_layout_vertical, &e.m_show_menu};
    int was[6];
    for (int k = 0; k < 6; ++k) was[k] = *layout[k];
    auto on = [](int v) { return v != 0 ? 1 : 0; };
    Cindustrysel d;
    d.language = e.m_language;
    d.industry = e.m_panel_start_tab;
    d.toolbar1 = on(e.m_show_toolbar1), d.toolbar2 = on(e.m_show_toolbar2);
    d.machine_window = on(e.m_show_machine_window);
    d.no_auto = on(e.m_industry_no_auto_show);
    d.accuracy = e.m_accuracy_level;
    d.vertical = on(e.m_layout_vertical), d.menu = on(e.m_show_menu);
    reset_view_interaction();
    // Only a confirmed dialog changes anything: a Cancel neither stores nor restarts.
    if (op() && op()->ask_industry(d)) {
        e.m_panel_start_tab = d.industry;
        e.m_show_toolbar1 = d.toolbar1, e.m_show_toolbar2 = d.toolbar2;
        e.m_show_machine_window = d.machine_window;
        e.m_industry_no_auto_show = d.no_auto;
        e.m_accuracy_level = d.accuracy;
        e.m_layout_vertical = d.vertical, e.m_show_menu = d.menu;
        // Without the vertical layout the menu bar is the only way to the commands; forced
        // before the save, so the file holds what the next start shows.
        if (!e.m_layout_vertical) e.m_show_menu = 1;
        e.apply_accuracy_level();
        e.save_params(0);
        bool changed = false;
        for (int k = 0; k < 6; ++k) changed = changed || *layout[k] != was[k];
        if (changed) QuitForRestart("need reopen: the window layout changed, restart the program", "改变了界面需要重启软件,");
    }
    UpdateAllViews();
    focus_view();
}
