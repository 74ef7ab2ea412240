// The document executor: an operation code run as the operator would run its menu command,
// with the switch the code stands for set first, and the main flow run row by row that way.
#include <algorithm>
#include <iterator>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/message.h"
#include "platform/text.h"

namespace {

struct Switch {
    int Cengine::*member = nullptr;
    int value = 0;
};

// One operation code: the menu command whose handler runs it and the switches set before.
struct Route {
    int code;
    int command;
    Switch sets[3];
};

// Sorted by code. Pens 12 to 19 (2017-2024, 3043-3050) have no menu command and no entry.
constexpr Route kRoutes[] = {
    {1001, 32814, {}},  // OnCloseToAxis
    {1002, 33044, {}},  // OnDelRepeatPline
    {1003, 32810, {}},  // OnDelNear
    {1004, 32987, {}},  // OnDelLineMid
    {1005, 32811, {}},  // OnDelIsolate
    {1006, 32914, {}},  // OnMergeNear
    {1007, 32919, {}},  // OnMakePiece
    {1008, 33042, {}},  // OnDelOverlapLine
    {1009, 33040, {}},  // OnColline
    {1010, 33083, {}},  // OnAnticlockwise
    {1011, 33082, {}},  // OnClockwise
    {1012, 32813, {}},  // OnLeftPrior
    {1013, 32812, {}},  // OnNearPrior
    {1014, 33114, {}},  // OnDoForwardCut
    {1015, 33085, {}},  // OnStraight
    {1016, 33523, {}},  // OnShortenCut
    {1017, 33035, {}},  // OnBreakLong
    {1018, 33036, {}},  // OnBreakOnWorkrect
    {1019, 33061, {}},  // OnMeanSmooth
    {1020, 33215, {}},  // OnInsertSmoothPt
    {1021, 33007, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartLineMid
    {1022, 33394, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartLineMid2
    {1023, 33455, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartMostSharp
    {1024, 33015, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartRightDown
    {1025, 33048, {{&Cengine::m_i_notch_extend, 0}}},  // OnPartVNotchToI
    {1026, 33048, {{&Cengine::m_i_notch_extend, 1}}},  // OnPartVNotchToI
    {1027, 33053, {{&Cengine::m_i_notch_extend, 0}}},  // OnPartUNotchToI
    {1028, 33053, {{&Cengine::m_i_notch_extend, 1}}},  // OnPartUNotchToI
    {1029, 33056, {{&Cengine::m_i_notch_extend, 0}}},  // OnPartTNotchToI
    {1030, 33056, {{&Cengine::m_i_notch_extend, 1}}},  // OnPartTNotchToI
    {1031, 33299, {}},  // OnNotchIToV
    {1032, 33298, {}},  // OnNotchUToV
    {1033, 33297, {}},  // OnNotchTToV
    {1034, 33118, {}},  // OnRoundVNotch
    {1035, 33162, {}},  // OnResizeVNotch
    {1036, 33341, {}},  // OnNotchVToV
    {1037, 33038, {}},  // OnSeparateAll
    {1038, 32983, {}},  // OnRotateAll90
    {1039, 32984, {}},  // OnRotateAllMinus90
    {1040, 33030, {}},  // OnSortingBar
    {1041, 33261, {}},  // OnSortingBar2
    {1042, 33328, {}},  // OnOneDirection
    {1043, 33248, {}},  // OnHalfBreakLong
    {1044, 33191, {}},  // OnInsertMid
    {1045, 33448, {}},  // OnShrinkShortClosed
    {1046, 33360, {}},  // OnDelZShape
    {1047, 33362, {}},  // OnDelSharpCorner
    {1048, 33417, {}},  // OnZoomShort
    {1049, 33365, {}},  // OnCutOutward
    {1050, 32771, {}},  // OnMerge
    {1051, 33183, {}},  // OnBreakAtUpAll
    {1052, 33384, {}},  // OnDoOffset
    {1053, 33000, {}},  // OnSameCirclesToSP7
    {1054, 33187, {}},  // OnCrossToCircle
    {1055, 33161, {{&Cengine::m_sort_zone_mode, 1}, {&Cengine::m_sort_dir_point, 1}}},  // OnSortingTools
    {1056, 33161, {{&Cengine::m_sort_zone_mode, 2}, {&Cengine::m_sort_dir_point, 1}}},  // OnSortingTools
    {1057, 33161, {{&Cengine::m_sort_zone_mode, 3}, {&Cengine::m_sort_dir_point, 1}}},  // OnSortingTools
    {1058, 33161, {{&Cengine::m_sort_zone_mode, 4}, {&Cengine::m_sort_dir_point, 1}}},  // OnSortingTools
    {1059, 33161, {{&Cengine::m_sort_zone_mode, 0}, {&Cengine::m_sort_priority, 1}, {&Cengine::m_sort_dir_point, 2}}},  // OnSortingTools
    {1060, 33161, {{&Cengine::m_sort_zone_mode, 0}, {&Cengine::m_sort_priority, 2}, {&Cengine::m_sort_dir_point, 2}}},  // OnSortingTools
    {1061, 33161, {{&Cengine::m_sort_zone_mode, 0}, {&Cengine::m_sort_priority, 3}, {&Cengine::m_sort_dir_point, 1}}},  // OnSortingTools
    {1062, 33161, {{&Cengine::m_sort_zone_mode, 0}, {&Cengine::m_sort_priority, 5}, {&Cengine::m_sort_dir_point, 2}}},  // OnSortingTools
    {1063, 33025, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceNear
    {1064, 33046, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceMinLeft
    {1065, 33047, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceMinLeftNear
    {1066, 33249, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceMaxLeft
    {1067, 33260, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceShort
    {1068, 33300, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceMinYDown
    {1069, 33315, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceCenter
    {1070, 33316, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceInclude
    {1071, 33343, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceMaxYDown
    {1072, 33177, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceOrderSP
    {1073, 33178, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceSPInverted
    {1074, 33443, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceMinYDownNear
    {1075, 33488, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceMaxYUp
    {1076, 33489, {{&Cengine::m_overcut_only_sel, 0}}},  // OnSortInPieceMaxRight
    {1077, 33014, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartLeftDown
    {1078, 33016, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartRightUp
    {1079, 33017, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartLeftUp
    {1080, 33010, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartLeft
    {1081, 33011, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartDown
    {1082, 33012, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartRight
    {1083, 33013, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartUp
    {1084, 33008, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartLineStart
    {1085, 33009, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartLineEnd
    {1086, 33456, {{&Cengine::m_overcut_only_sel, 0}}},  // OnChangeStartNearCorner
    {1087, 32909, {{&Cengine::m_overcut_only_sel, 0}}},  // OnLinkShortGap
    {1088, 33195, {{&Cengine::m_overcut_only_sel, 0}}},  // OnLinkSameGap
    {1089, 33156, {}},  // OnInclineX
    {1090, 33391, {}},  // OnInclineY
    {1091, 33058, {}},  // OnBreakITail
    {1092, 33059, {}},  // OnBreakIHead
    {1093, 33460, {}},  // OnMoveINotch
    {1094, 32809, {}},  // OnZoom
    {1095, 33344, {}},  // OnFormLongLine
    {1096, 33330, {}},  // OnFormArc
    {1097, 32773, {}},  // OnOptimizeChecked
    {1098, 33535, {}},  // OnBreakAtVertexAll
    {2001, 33185, {}},  // OnClearSelect
    {2002, 32912, {}},  // OnSelectAll
    {2003, 32842, {}},  // OnInvertSel
    {2004, 32884, {{&Cengine::m_refine_select, 0}}},  // OnSelectInSel
    {2005, 32925, {}},  // OnSelectSP0
    {2006, 32926, {}},  // OnSelectSP1
    {2007, 32927, {}},  // OnSelectSP2
    {2008, 32928, {}},  // OnSelectSP3
    {2009, 32929, {}},  // OnSelectSP4
    {2010, 32930, {}},  // OnSelectSP5
    {2011, 32931, {}},  // OnSelectSP6
    {2012, 32932, {}},  // OnSelectSP7
    {2013, 32933, {}},  // OnSelectSP8
    {2014, 32934, {}},  // OnSelectSP9
    {2015, 33310, {}},  // OnSelectSP10
    {2016, 33311, {}},  // OnSelectSP11
    {2025, 33119, {}},  // OnSelectLongSpan
    {2026, 32853, {}},  // OnSelectLongLength
    {2027, 33115, {}},  // OnSelectShortSpan
    {2028, 32895, {}},  // OnSelectShortLength
    {2029, 32776, {}},  // OnSelectClosed
    {2030, 32996, {}},  // OnSelectClosedLong
    {2031, 33102, {}},  // OnSelectOuterFrame
    {2032, 33167, {}},  // OnSelectInnerLine
    {2033, 32775, {}},  // OnSelectAnticlockwise
    {2034, 32774, {}},  // OnSelectClockwise
    {2035, 33124, {}},  // OnSelectINotch
    {2036, 33254, {}},  // OnSelectTNotch
    {2037, 33122, {}},  // OnSelectVNotch
    {2038, 33027, {}},  // OnSelectHorizontal
    {2039, 33028, {}},  // OnSelectVertical
    {2040, 32896, {}},  // OnSelectShortSeg
    {2041, 32846, {}},  // OnSelectXStartSmall
    {2042, 32847, {}},  // OnSelectXEndSmall
    {2043, 32849, {}},  // OnSelectYStartSmall
    {2044, 32848, {}},  // OnSelectYEndSmall
    {2045, 33525, {}},  // OnSelectCircleMark
    {2046, 33531, {}},  // OnSelectMidSpan
    {2047, 33530, {}},  // OnSelectMidLength
    {3001, 57635, {}},  // OnEditDelete
    {3002, 32772, {}},  // OnReverse
    {3003, 32783, {}},  // OnOffsetLeft
    {3004, 32784, {}},  // OnOffsetRight
    {3005, 32790, {}},  // OnOffsetIn
    {3006, 32791, {}},  // OnOffsetOut
    {3007, 33150, {}},  // OnExtTrack
    {3008, 32782, {}},  // OnExtendEnd
    {3009, 32781, {}},  // OnExtendStart
    {3010, 32910, {}},  // OnExtendStartEnd
    {3011, 33020, {}},  // OnExtendStartEnd2
    {3012, 33113, {}},  // OnBreakAtUp
    {3013, 32917, {}},  // OnUnion
    {3014, 32924, {}},  // OnSeparate
    {3015, 32857, {}},  // OnRoundCorner0
    {3016, 33318, {}},  // OnRoundCorner1
    {3017, 33221, {}},  // OnRoundCorner2
    {3018, 33166, {}},  // OnAddReverseLine
    {3019, 33218, {}},  // OnShrinkToCenter
    {3020, 33062, {}},  // OnCopyHere
    {3021, 32966, {}},  // OnCopyHereInner
    {3022, 32967, {}},  // OnCopyHereOuter
    {3023, 33111, {}},  // OnNoOvercut
    {3024, 33112, {}},  // OnNoOvercut2
    {3025, 33526, {}},  // OnShortenCut
    {3026, 33116, {}},  // OnDoForwardCut2
    {3027, 32874, {}},  // OnMirrorX
    {3028, 32875, {}},  // OnMirrorY
    {3029, 32777, {}},  // OnOrderFirst
    {3030, 32780, {}},  // OnOrderLast
    {3031, 32935, {}},  // OnChangeToSP0
    {3032, 32936, {}},  // OnChangeToSP1
    {3033, 32937, {}},  // OnChangeToSP2
    {3034, 32938, {}},  // OnChangeToSP3
    {3035, 32939, {}},  // OnChangeToSP4
    {3036, 32940, {}},  // OnChangeToSP5
    {3037, 32941, {}},  // OnChangeToSP6
    {3038, 32942, {}},  // OnChangeToSP7
    {3039, 32943, {}},  // OnChangeToSP8
    {3040, 32944, {}},  // OnChangeToSP9
    {3041, 33308, {}},  // OnChangeToSP10
    {3042, 33309, {}},  // OnChangeToSP11
    {3051, 33025, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceNear
    {3052, 33046, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceMinLeft
    {3053, 33047, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceMinLeftNear
    {3054, 33249, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceMaxLeft
    {3055, 33260, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceShort
    {3056, 33300, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceMinYDown
    {3057, 33315, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceCenter
    {3058, 33316, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceInclude
    {3059, 33343, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceMaxYDown
    {3060, 33177, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceOrderSP
    {3061, 33178, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceSPInverted
    {3062, 33443, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceMinYDownNear
    {3063, 33488, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceMaxYUp
    {3064, 33489, {{&Cengine::m_overcut_only_sel, 1}}},  // OnSortInPieceMaxRight
    {3065, 33014, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartLeftDown
    {3066, 33015, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartRightDown
    {3067, 33016, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartRightUp
    {3068, 33017, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartLeftUp
    {3069, 33010, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartLeft
    {3070, 33011, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartDown
    {3071, 33012, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartRight
    {3072, 33013, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartUp
    {3073, 33007, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartLineMid
    {3074, 33008, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartLineStart
    {3075, 33009, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartLineEnd
    {3076, 33394, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartLineMid2
    {3077, 33455, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartMostSharp
    {3078, 33456, {{&Cengine::m_overcut_only_sel, 1}}},  // OnChangeStartNearCorner
    {3079, 32787, {}},  // OnRotateLeft
    {3080, 32788, {}},  // OnRotateRight
    {3081, 33534, {}},  // OnBreakAtVertex
    {6001, 32957, {}},  // OnRect
    {6002, 32955, {}},  // OnRoundRect
    {6003, 32963, {}},  // OnEllipse
    {6004, 33513, {}},  // OnEllipse2
    {6005, 33214, {}},  // OnCurtain
    {6006, 33225, {}},  // OnCurtain2
    {6007, 33521, {}},  // OnCurtain3
    {6008, 32969, {}},  // OnResize
    {7001, 32795, {}},  // OnModeSelect
    {7002, 32801, {}},  // OnModeMove
    {7003, 32802, {}},  // OnModeMoveX
    {7004, 32803, {}},  // OnModeMoveY
};

const Route* find_route(int code) {
    const Route* end = std::end(kRoutes);
    const Route* r = std::lower_bound(std::begin(kRoutes), end, code,
                                      [](const Route& a, int c) { return a.code < c; });
    return r != end && r->code == code ? r : nullptr;
}

bool between(int code, int lo, int hi) { return code >= lo && code <= hi; }

// The row whose value the engine executor reads; only parameter rows use it, and those never
// come here, so any row outside the table reads row 0 rather than past its end.
int value_row(int row) { return row >= 0 && row < kFlowRows ? row : 0; }

}  // namespace

int CvornDoc::RunOperation(int row, int code) {
    if (between(code, 2017, 2024) || between(code, 3043, 3050)) return 0;
    const Route* r = find_route(code);
    if (!r) {
        theEngine.message(vorn::c_format("no operation handles number %d", code).c_str(),
                          vorn::c_format("没有处理操作编号:%d", code).c_str());
        return 0;
    }
    for (const Switch& s : r->sets)
        if (s.member) theEngine.*s.member = s.value;
    if (OnCommand(r->command)) return 0;
    // A command whose handler is not built yet: its engine operation through the common
    // pattern, without a prompt, recording the code when armed.
    Command c;
    c.operation = [row = value_row(row), code](const std::vector<int>&) { theEngine.run_op(row, code, 0); };
    c.code = code;
    RunCommand(c);
    return 0;
}

int CvornDoc::RunOperationList(int index, int mode) {
    const flow_table& flow = theEngine.m_flows[0];
    auto rows = [&flow] { return std::min<int>(flow.rows, kFlowRows); };
    if (mode == 1) {
        if (index >= 0 && index < rows()) {
            const int code = flow.code[index];
            if (between(code, 4001, 5999)) theEngine.run_op(index, code, 0);
            else RunOperation(index, code);
        }
    } else if (mode == 0) {
        // The count is read again before each row: a row's command may change the flow.
        for (int i = 0; i < rows(); ++i) {
            if (!flow.checked[i]) continue;
            const int code = flow.code[i];
            if (between(code, 4001, 5999) || between(code, 6001, 7999)) theEngine.run_op(i, code, 0);
            else RunOperation(i, code);
        }
    }
    theEngine.end_edit(1);
    UpdateAllViews();
    return 0;
}
