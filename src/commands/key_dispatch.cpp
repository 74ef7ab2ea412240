// The view's keys: editing shortcuts, the letter commands, the selection switches F2 to F5
// and, with Ctrl and the machine window, jogging the head. Keys that would change the drawing
// are refused while continuous page-by-page cutting runs.
#include <cmath>
#include <string>

#include "commands/mouse_dispatch.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "geometry/pt.h"
#include "machine/commands.h"
#include "machine/feedback.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/own_texts.h"

namespace vorn {

namespace {


// Menu ids of the commands the letter keys run.
enum KeyCommand : int {
    kCmdRoundRect = 32955,
    kCmdRect = 32957,
    kCmdEllipse = 32963,
    kCmdTable1 = 32959,
    kCmdDrawLine = 32901,
    kCmdGraphInfo = 32806,
    kCmdSend = 32808,
    kCmdUndo = 57643,
    kCmdConfig = 32815,
};
// Operation codes run through the operation dispatch, as a flow row would run them.
constexpr int kOpSelectAll = 2002, kOpDelete = 3001, kOpModeMove = 7002, kOpClearSelect = 2001;

bool is_arrow(int key) { return key == kKeyLeft || key == kKeyRight || key == kKeyUp || key == kKeyDown; }

// The name a refusal gives the key; nullptr for keys that are never refused.
const char* edit_key_name(int key) {
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    switch (key) {
        case kKeyLeft: return "left";
        case kKeyRight: return "right";
        case kKeyUp: return "up";
        case kKeyDown: return "down";
        case kKeyDelete: return "del";
        case 'A': return "A";
        case 'C': return "C";
        case 'F': return "F";
        case 'O': return "O";
        case 'R': return "R";
        case 'S': return "S";
        case 'W': return "W";
        case 'Z': return "Z";
        default:
            if (key >= '0' && key <= '9') return digits[key - '0'];
            return nullptr;
    }
}

bool jog_link_up(const Cengine& e, const JogLink* jog) {
    return jog && (e.m_run_display || e.m_beams > 1 || e.m_feedback);
}

// A jog key that does nothing says why on the status line: a one-head folder without "is
// feedback" otherwise jogs only with the buttons, and the keys looked dead.
void say_jog_refused(const JogLink* jog) {
    show_status(vorn::own_text(jog ? vorn::Own::jog_needs_feedback : vorn::Own::jog_needs_machine_window), 0);
}

void send_text(const std::string& text, int head) {
    theEngine.send_machine_cmd(text.c_str(), static_cast<int>(text.size()) + 1, head);
}

}  // namespace

std::string arrow_jog_command(int key, double speed, int orientation) {
    JogButton b;
    switch (key) {
        case kKeyRight: b = JogButton::x_plus; break;
        case kKeyLeft: b = JogButton::x_minus; break;
        case kKeyUp: b = JogButton::y_plus; break;
        case kKeyDown: b = JogButton::y_minus; break;
        default: return "";
    }
    return jog_command(b, speed, orientation);
}

void MouseDispatch::run_code(int code) {
    if (m_doc) m_doc->RunOperation(-1, code);
}

void MouseDispatch::run_menu(int id) {
    if (m_doc) m_doc->OnCommand(id);
}

bool MouseDispatch::refused(const char* key_name) {
    Cengine& e = theEngine;
    if (!e.m_conti_cutting || !key_name) return false;
    std::string name(key_name);
    if (name == "del") {
        e.message("one page continue is running: the drawing cannot be deleted, key del was pressed",
                  "单页连版过程中,不能删除图形,按了按键del");
        return true;
    }
    // The arrows go by their Chinese names in Chinese.
    static const std::pair<const char*, const char*> kArrows[] = {{"left", "左"}, {"right", "右"}, {"up", "上"}, {"down", "下"}};
    std::string zh_name = name;
    for (const auto& [en, zh] : kArrows)
        if (name == en) zh_name = zh;
    e.message(("one page continue is running: the drawing cannot be edited, key " + name + " was pressed").c_str(),
              ("单页连版过程中,不能编辑图形,按了按键" + zh_name).c_str());
    return true;
}

void MouseDispatch::arrow_key(int key, bool ctrl, bool shift, const JogLink* jog) {
    Cengine& e = theEngine;
    if (ctrl) {
        if (m_jog_active) return;  // the key repeating, or another jog key still held
        // Active before sending: a send that serves the event loop may see the release.
        m_jog_active = 1;
        m_jog_key = key;
        if (!jog_link_up(e, jog)) say_jog_refused(jog);
        else if (e.m_special_mode == kSpecialNone)
            send_text(arrow_jog_command(key, jog->speed, e.m_machine_orientation), jog->head);
        else  // the buttons still jog; the keys, refused, said nothing and looked dead
            show_status(vorn::own_text(vorn::Own::jog_off_in_special_mode), 0);
        return;
    }
    const int mode = e.m_edit_mode;
    if (mode == 0 || mode == 28 || (mode == 1 && e.m_click_count == 0)) {
        const double s = e.m_move_step * (shift ? 10 : 1);
        const double dx = key == kKeyLeft ? -s : key == kKeyRight ? s : 0;
        const double dy = key == kKeyDown ? -s : key == kKeyUp ? s : 0;
        e.move_selected(dx, dy);
        e.end_edit(420);
        repaint();
    }
}

void MouseDispatch::digit_key(int key) {
    Cengine& e = theEngine;
    const int n = key - '0';
    if (e.m_edit_mode == 28 && n >= 1 && n <= 4) {
        static const double kTurns[] = {kPi / 4, kPi / 2};
        e.rotate_selection(n <= 2 ? kTurns[n - 1] : (n == 3 ? 1 : -1) * e.m_rotate_step * kDegToRad, 0, 0, 0);
        e.selection_extents(1);
        repaint();
        return;
    }
    if (e.m_refine_select || e.count_selected_points() == 0) {
        e.select_by_pen(n, -1, -1);
        e.end_edit(kEditSelectionOnly);
    } else {
        e.set_pen_selected(n, 0);
        e.end_edit(350);
    }
    repaint();
}

void MouseDispatch::switch_select_mode(int key) {
    Cengine& e = theEngine;
    auto toggle = [&](int& setting, const char* help_en, const char* help_zh, bool save) {
        setting = setting ? 0 : 1;
        e.message(help_en, help_zh);
        if (save) e.save_params(0);
        repaint();
    };
    switch (key) {
    case kKeyF2:
        toggle(e.m_add_select,
               "add select mode:\nright click clears the whole selection,\na click switches a line between selected "
               "and not,\nshift with a box takes the lines in it out of the selection\n\n"
               "re select mode:\nhold shift to add to the selection",
               "追加选择模式:\n点鼠标右键取消所有选择, \n单击可以切换选中状态, \n按住shift再框选可以取消选择\n\n"
               "重新选择模式:\n按住shift可以追加选择",
               true);
        return;
    case kKeyF3:
        toggle(e.m_inside_click_select,
               "piece select mode:\na click or a box selects each piece as a whole\n\n"
               "line select mode:\na part of the lines in a piece can be selected alone",
               "样片选择模式:\n单击和框选都是把样片作为一个整体来选\n\n线条选择模式:\n可以单独选中样片里面的一部分线条",
               false);
        return;
    case kKeyF4:
        toggle(e.m_cad_select,
               "cad select:\na box drawn from left to right selects only what lies wholly inside it, a box drawn "
               "from right to left selects whatever it touches\n\n"
               "cut select:\na box drawn either way selects whatever it touches",
               "cad 框选方式:\n从左往右框选只能选中全部框住的, 从右往左框选的时候只要框住一部分就能选中\n\n"
               "cut 框选方式:\n无论从左往右还是从右往左框选都是只要框住一部分就能选中",
               false);
        return;
    case kKeyF5:
        toggle(e.m_drag_move,
               "2point move:\nthe selected lines are moved only in move mode, by clicking a start point and an end "
               "point\n\n"
               "drag move:\nthe selected lines are also moved in select mode, by dragging them with the left button",
               "两点移动方式:\n只能在移动模式下通过左键单击起点和终点来移动选中的线条\n\n"
               "拖动移动方式:\n在选择模式下也能通过左键拖动来移动选中的线条",
               true);
        return;
    default:
        break;
    }
}

void MouseDispatch::OnKeyDown(int key, int flags, const JogLink* jog) {
    Cengine& e = theEngine;
    const bool ctrl = flags & kCtrl, shift = flags & kShift;
    // These Ctrl keys belong to the frame's New, Open, Save and Delete alone.
    if (ctrl && (key == 'N' || key == 'O' || key == 'S' || key == 'X')) return;
    if (refused(edit_key_name(key))) return;
    // A turn changes the selection's size: the view's "sel" follows, as after a menu command.
    auto rotate = [&](double radians) {
        e.rotate_selection(radians, 0, 0, 0);
        e.end_edit(430);
        e.selection_extents(1);
        repaint();
    };
    const int mode = e.m_edit_mode;
    if (is_arrow(key)) {
        arrow_key(key, ctrl, shift, jog);
        return;
    }
    if (key >= '0' && key <= '9') {
        digit_key(key);
        return;
    }
    switch (key) {
        case kKeyEscape:
            CancelMouseOperation();
            if (m_doc) m_doc->RecordOperation(kOpClearSelect, 0.0, 0);
            return;
        case kKeyDelete:
            e.set_paging_mode(0);
            run_code(kOpDelete);
            repaint();
            return;
        case 'A':
            if (mode == 28) {
                e.push_piece_to_side(e.m_nest_gap, 0);
                e.end_edit(430);
                repaint();
            } else if (ctrl) {
                run_code(kOpSelectAll);
            } else {
                run_menu(kCmdRoundRect);
            }
            return;
        case 'C':
            if (!ctrl) {
                e.close_to_axis();
                e.end_edit(430);
            }
            repaint();
            return;
        case 'F':
            rotate(shift ? -kPi / 2 : -e.m_rotate_step * kDegToRad);
            return;
        case 'H': run_menu(kCmdGraphInfo); return;
        case 'J': run_menu(kCmdRect); return;
        case 'L': run_menu(kCmdDrawLine); return;
        case 'M': run_code(kOpModeMove); return;
        case 'O':
            e.after_open(0);
            e.end_edit(1);
            repaint();
            return;
        case 'P': run_menu(kCmdConfig); return;
        case 'Q':
            e.clear_selection();
            e.selection_extents(1);  // the view's "sel" size follows, as after a right click
            e.end_edit(kEditSelectionOnly);
            repaint();
            return;
        case 'R': rotate(-kPi / 2); return;
        case 'S':
            if (mode == 28) {
                e.push_piece_to_side(e.m_nest_gap, 1);
                e.end_edit(430);
                repaint();
            } else {
                rotate(shift ? kPi / 2 : e.m_rotate_step * kDegToRad);
            }
            return;
        case 'T': run_menu(kCmdTable1); return;
        case 'W': rotate(kPi / 2); return;
        case 'Y': run_menu(kCmdEllipse); return;
        case 'Z': run_menu(ctrl ? kCmdUndo : kCmdSend); return;
        case kKeyF2: case kKeyF3: case kKeyF4: case kKeyF5:
            switch_select_mode(key);
            return;
        case kKeyF7:
            e.reverse_selected();
            repaint();
            return;
        case kKeyPeriod: case kKeySlash: {
            if (!ctrl) break;
            if (m_jog_active) return;
            // Marked before the command runs: setting zero asks the heads and serves the event
            // loop meanwhile, where this key's release may already arrive and must find it set.
            m_jog_active = 1;
            m_jog_key = key;
            if (!jog_link_up(e, jog)) {
                say_jog_refused(jog);
                return;
            }
            const auto& run = key == kKeyPeriod ? jog->set_zero : jog->fast_slow;
            if (run) run();
            return;
        }
        default:
            break;
    }
    if (shift && (mode == 6 || mode == 22)) {
        e.set_edit_mode(mode == 6 ? 22 : 6);
        repaint();
    }
}

void MouseDispatch::OnKeyUp(int key, int flags, const JogLink* jog) {
    const bool ctrl = flags & kCtrl;
    if (is_arrow(key)) {
        // Ctrl may have been let go first: the arrow's release still ends its jog.
        if (ctrl || (m_jog_active && m_jog_key == key)) StopJog(jog);
    } else if ((key == kKeyPeriod || key == kKeySlash) && m_jog_active && m_jog_key == key) {
        m_jog_active = 0;
        m_jog_key = 0;
    }
}

void MouseDispatch::StopJog(const JogLink* jog) {
    // Set zero and fast/slow move nothing: only an arrow's jog has a stop to send.
    const bool moving = !m_jog_active || is_arrow(m_jog_key);
    if (moving && jog_link_up(theEngine, jog)) send_text(machine_cmd(kCmdJogStop), jog->head);
    m_jog_active = 0;
    m_jog_key = 0;
}

}  // namespace vorn
