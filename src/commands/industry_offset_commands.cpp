// The Industry menu's offset and extend commands: closed outlines offset in or out by the
// cutter radius, and the ends of the selected lines extended or shifted. The mark line
// commands of the same menu are in mark_commands.cpp; the operations are the engine's.
#include <vector>

#include "commands/offset_dialog.h"
#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/operator.h"
#include "commands/handler_common.h"

using namespace optimize;

namespace {
using vorn::handlers::focus_view;


// Special handling 20: a short prompt, the results on SP6 (in) or SP7 (out). Its run index is
// left as it is, so it is asked here rather than through the common pattern.
void short_offset(CvornDoc& doc, bool in) {
    Cengine& e = theEngine;
    int keep_source = 1;  // "delete original" unticked: the source goes to SP0
    int outer = 0;  // without the prompt every box counts as unticked
    if (e.m_param_prompt) {
        // A language value of 2 or more picks the English captions; anything lower gets the
        // Chinese ones.
        const bool en = e.m_language >= 2;
        Cpar1 d;
        d.values[0] = e.m_offset_in_out;
        d.value_captions[0] = en ? "offset dist" : in ? "向内偏移距离" : "向外偏移距离";
        // The stored keep value is 1 or 2 and the box wants 0 or 1, so 2 shows as ticked and 1 as
        // unticked; a stored 0 would give -1 and is held at 0. The second box starts ticked on
        // every opening, whatever was chosen last time.
        d.checks = {e.m_offset_keep - 1 > 0 ? e.m_offset_keep - 1 : 0, 1, 0};
        d.check_captions = {en ? "delete original" : "删除原图", en ? "delete inner" : "只保留最外框", ""};
        // Cancel leaves before any engine field is written, so no edit is closed and nothing is
        // recorded.
        if (d.DoModal() != IDOK) return focus_view();
        if (d.values[0] != e.m_offset_in_out) {
            e.m_offset_in_out = d.values[0];
            e.save_params(0);
        }
        // The way back from the box to the stored form: ticked becomes 2, unticked 1.
        keep_source = d.checks[0] ? 2 : 1;
        const int merge = d.checks[2] ? 1 : 0;
        // Unlike the distance, these two are only set in the engine, with no save call after them.
        if (keep_source != e.m_offset_keep || merge != e.m_offset_merge) {
            e.m_offset_keep = keep_source;
            e.m_offset_merge = merge;
        }
        outer = d.checks[1] ? 1 : 0;
    }
    // Read after the prompt, so a distance just typed is the one used.
    const double r = e.m_offset_in_out;
    // The sign carries the direction: a distance of 3 goes in as -3 with pen 6, or out as 3 with
    // pen 7. The corner style has no box in the short prompt, so the engine's current one applies.
    e.offset_pieces(in ? -r : r, 0, e.m_offset_join, e.m_offset_keep, 1, outer, in ? 6 : 7, 0, 0);
    e.end_edit(130);
    // The offset entry carries no distance of its own, so the distance is recorded ahead of it.
    if (e.m_flow_recording) {
        doc.RecordOperation(4007, e.m_offset_in_out, 1);
        doc.RecordOperation(in ? 3005 : 3006, 0, 0);
    }
    doc.UpdateAllViews();
    focus_view();
}

// Runs the full offset. Without the prompt it makes one pass with the engine's settings; with it,
// the dialog's values are stored first and the passes then read most of them back from the engine.
void offset_command(CvornDoc& doc, bool in) {
    Cengine& e = theEngine;
    if (e.m_special_mode == kSpecialPunching) return short_offset(doc, in);
    double d = in ? -e.m_offset_in_out : e.m_offset_in_out;
    // These stand when the prompt is off: one pass, no linking, no near point removal, and the
    // stored only-outer setting is not consulted.
    int times = 1, auto_link = 0, del_near = 0, outer = 0;
    if (e.m_param_prompt) {
        const bool en = e.m_language >= 2;
        CoffsetDlg dlg;
        if (in) dlg.title = en ? "offset in" : "内缩";
        dlg.radius = e.m_offset_in_out;
        dlg.radius_caption = en ? "cut radius" : "偏移距离(铣刀半径)";
        dlg.keep_outer = e.m_offset_only_outer;
        dlg.keep_outer_caption = en ? "only outer" : "偏移后只保留最外层外框";
        // The menu command only presets the direction; the user can still switch it in the dialog.
        dlg.direction = in ? 1 : 0;
        dlg.corner = e.m_offset_join;
        dlg.original = e.m_offset_keep;
        dlg.result_pen = e.m_offset_pen;
        // Pass count, linking and near point removal open with the same values each time and are
        // not stored after OK.
        dlg.times = 1;
        dlg.auto_link = 0;
        dlg.link_dist = e.m_penup_link_gap;
        dlg.del_near = 1;
        dlg.near_dist = e.m_near_dist;
        dlg.del_error = e.m_chord_tol;
        doc.reset_view_interaction();
        if (dlg.DoModal() != IDOK) return focus_view();
        // Reduced to 0 or 1 so that the comparison with the stored setting sees only a real
        // change.
        const int keep_outer = dlg.keep_outer ? 1 : 0;
        // One changed field is enough to store and save the whole set; an unchanged OK skips the
        // save.
        if (dlg.radius != e.m_offset_in_out || dlg.corner != e.m_offset_join || dlg.original != e.m_offset_keep ||
            dlg.result_pen != e.m_offset_pen || keep_outer != e.m_offset_only_outer || dlg.near_dist != e.m_near_dist ||
            dlg.del_error != e.m_chord_tol || dlg.link_dist != e.m_penup_link_gap) {
            e.m_offset_in_out = dlg.radius;
            e.m_offset_join = dlg.corner;
            e.m_offset_keep = dlg.original;
            e.m_offset_pen = dlg.result_pen;
            e.m_offset_only_outer = keep_outer;
            e.m_near_dist = dlg.near_dist;
            e.m_chord_tol = dlg.del_error;
            e.m_penup_link_gap = dlg.link_dist;
            e.save_params(0);
        }
        // Takes the direction from the dialog, replacing the sign set from the menu command.
        d = dlg.direction == 1 ? -dlg.radius : dlg.radius;
        times = dlg.times;
        auto_link = dlg.auto_link;
        del_near = dlg.del_near;
        outer = keep_outer;
    }
    // A count of zero or less still makes one pass.
    const int n = times < 1 ? 1 : times;
    // Linked passes go to the engine as one call with the step and the count. Linking with a
    // single pass has nothing to join and takes the plain loop.
    if (auto_link && n > 1) {
        e.offset_pieces(d, 0, e.m_offset_join, e.m_offset_keep, 1, outer, e.m_offset_pen, 0, n);
    } else {
        // Distances are multiples of the step: -3 with three passes gives -3, -6, -9. A pass that
        // returns 0 ends the loop, so larger distances are not tried.
        for (int i = 1; i <= n; ++i)
            if (e.offset_pieces(i * d, 0, e.m_offset_join, e.m_offset_keep, 1, outer, e.m_offset_pen, 0, 0) == 0) break;
    }
    // Must stay ahead of the cap below: with a near distance of 5 this cleanup works with 5, and
    // only later steps see 3.
    if (del_near) e.del_near_points(e.m_near_dist);
    // This run already holds its choice in a local, so the reset affects later offsets: the dialog
    // next opens with the box unticked.
    if (n >= 2) e.m_offset_only_outer = 0;
    // Lowered before recording: the flow repeats the distance this offset leaves in force.
    if (e.m_near_dist > 3) e.m_near_dist = 3;
    e.end_edit(720);
    // Settings are recorded before the offset that depends on them.
    if (e.m_flow_recording) {
        doc.RecordOperation(4007, e.m_offset_in_out, 1);
        doc.RecordOperation(4001, e.m_near_dist, 1);
        doc.RecordOperation(4002, e.m_chord_tol, 1);
        doc.RecordOperation(in ? 3005 : 3006, 0, 0);
    }
    doc.UpdateAllViews();
    focus_view();
}

// extendEnd, extendStart and extendStartEnd: the distance saved when changed, the count and
// degree taken on every OK without a save of their own.
void extend_command(CvornDoc& doc, int mode, int code) {
    // The command holds a pointer to the local dialog, so it must not be used after this function
    // returns.
    Cengine& e = theEngine;
    Cpar3 d;
    CvornDoc::Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_extend_dist, "延伸长度", "extend dist"),
                unsaved(int_field(&e.m_extend_steps, "段数", "count")),
                unsaved(raw_field(&e.m_extend_angle, "偏转角度", "degree"))};
    // The values passed in are ignored: count and degree are read from the engine when the
    // operation runs, so the fields must be written back before then. Only the mode is captured,
    // by value.
    c.operation = [mode](const std::vector<int>&) {
        theEngine.extend_ends(mode, theEngine.m_extend_steps, theEngine.m_extend_angle);
    };
    c.edit_tag = 410;
    c.code = code;
    doc.RunCommand(c);
}

// extendStartEnd2 and extendEnd2: the distance alone.
void extend_by_distance(CvornDoc& doc, int mode, const char* zh, const char* en, int code) {
    // Shares the stored distance with the three-field extend commands, so a length entered in one
    // is offered by the others.
    Cengine& e = theEngine;
    Cpar1 d;
    CvornDoc::Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_extend_dist, zh, en)};
    // Count and degree go in as zero, whatever the three-field dialog last left in the engine.
    c.operation = [mode](const std::vector<int>&) { theEngine.extend_ends(mode, 0, 0); };
    c.edit_tag = 410;
    c.code = code;
    doc.RunCommand(c);
}

}  // namespace

void CvornDoc::bind_industry_offset_commands() {
    // Each command id leads to one handler. Mark and SP7 handlers are bound here along with the
    // offset and extend ones.
    bind_commands({
        {32790, &CvornDoc::OnOffsetIn},
        {32791, &CvornDoc::OnOffsetOut},
        {32782, &CvornDoc::OnExtendEnd},
        {32781, &CvornDoc::OnExtendStart},
        {32910, &CvornDoc::OnExtendStartEnd},
        {33020, &CvornDoc::OnExtendStartEnd2},
        {33196, &CvornDoc::OnExtendEnd2},
        {33150, &CvornDoc::OnExtTrack},
        {33000, &CvornDoc::OnSameCirclesToSP7},
        {33032, &CvornDoc::OnGetCross},
        {33033, &CvornDoc::OnAdd4Corner},
        {33133, &CvornDoc::OnGetSpanLong},
        {33187, &CvornDoc::OnCrossToCircle},
        {33208, &CvornDoc::OnAdd4Circle},
        {33397, &CvornDoc::OnSP7CopyToSP4},
        {33399, &CvornDoc::OnMirrorAllX},
        {33415, &CvornDoc::OnQueryMarkPosFromMachine},
        {33454, &CvornDoc::OnCutMarkSP7},
        {33468, &CvornDoc::OnQueryCameraPosFromMachine},
        {33487, &CvornDoc::OnReduceSP7Mark},
    });
}

void CvornDoc::OnOffsetIn() { offset_command(*this, true); }

void CvornDoc::OnOffsetOut() { offset_command(*this, false); }

// Modes 0, 1 and 2 share one dialog and edit tag; the recorded codes 3008 to 3010 tell them apart
// in a flow.
void CvornDoc::OnExtendEnd() { extend_command(*this, 0, 3008); }

void CvornDoc::OnExtendStart() { extend_command(*this, 1, 3009); }

void CvornDoc::OnExtendStartEnd() { extend_command(*this, 2, 3010); }

void CvornDoc::OnExtendStartEnd2() { extend_by_distance(*this, 3, "延伸长度", "extend dist", 3011); }

// Recorded by no code: a flow cannot repeat it.
void CvornDoc::OnExtendEnd2() { extend_by_distance(*this, 4, "延伸到长度", "extend to dist", 0); }

void CvornDoc::OnExtTrack() {
    // Works on the same stored distance as the other extend commands, but has an angle field of
    // its own and closes its edit under tag 110 instead of 410.
    Cengine& e = theEngine;
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_extend_dist, "延伸长度(填正数)", "extend dist"),
                raw_field(&e.m_up_angle, "提刀角度(外角)", "up angle")};
    // The mode is fixed at 10, so nothing is captured; the up angle is not an argument and stays
    // in its engine field.
    c.operation = [](const std::vector<int>&) { theEngine.extend_ends(10, 0, 0); };
    c.edit_tag = 110;
    c.code = 3007;
    RunCommand(c);
}
