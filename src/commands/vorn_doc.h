// The document and command layer: the one CvornDoc binds menu command ids to handlers and
// gives them their common pattern (parameters, engine operation, end of edit, flow recording,
// settings saved, view updated). The drawing and the settings live in theEngine; the operator
// is reached through vorn::the_operator() and message_box().
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct CconfigDlg;
class Cpar;
class Cengine;

class CvornDoc {
public:
    CvornDoc();
    ~CvornDoc();

    // The framework's side: a new document at start-up and on New.
    int OnNewDocument();  // TRUE (1)
    void DeleteContents();
    void SetModifiedFlag(int modified) { m_modified = modified; }
    int IsModified() const { return m_modified; }
    void SetTitle(const std::string& title) { m_title = title; }
    const std::string& GetTitle() const { return m_title; }

    // Appends code and value to the main flow while recording is armed; unless keep_armed,
    // disarms recording. 1 when recording was not armed, else 0.
    int RecordOperation(int code, double value, int keep_armed);
    int reset_view_interaction();
    void UpdateAllViews();

    // The command table: true when id is bound to a handler that is built (the windows
    // disable the others); OnCommand runs the handler and answers false for unbound ids.
    bool HasCommand(int id) const;
    bool OnCommand(int id);
    // The command whose handler runs now (the innermost), 0 outside any: its prompts take
    // their title from it.
    int running_command() const { return m_running_command; }

    // How a dialog value goes back into an int setting.
    enum class IntStore { truncate, round };
    struct ParamField {
        double* d = nullptr;  // the setting it edits: a double ...
        int* i = nullptr;     // ... or an int, shown as a double
        IntStore store = IntStore::truncate;
        bool absolute = false;  // some distances are stored without their sign
        int code = 0;           // parameter code recorded before the operation (0: none)
        const char* zh = "";
        const char* en = "";
        // false: written after OK whether changed or not, and no reason to save the file (a
        // value kept in memory, or a handler's own variable holding a preset).
        bool saved = true;
        bool has_preset = false;  // the prompt opens with preset instead of the setting
        double preset = 0.0;
    };
    struct CheckField {
        const char* zh = "";
        const char* en = "";
        int preset = 0;
        int* target = nullptr;  // written back after OK ...
        bool from_target = true;  // ... and the box opens with its value rather than preset
        bool compared = false;  // a change of the target saves the file as a value would
        int unprompted = 0;     // the box's state without the prompt; -1: the target's value
    };
    struct Record {
        int code;
        double value;
    };
    struct Command {
        Cpar* dialog = nullptr;  // nullptr: a command without parameters
        std::vector<ParamField> values;
        std::vector<CheckField> checks;
        std::function<void(const std::vector<int>& checks)> operation;
        int edit_tag = 1;
        int code = 0;           // operation code recorded (0: the command records nothing)
        int selected_code = 0;  // recorded instead when the only-selected box is ticked
        int selected_check = -1;
        bool always_prompt = false;   // asked whatever the ask-parameters switch says
        bool cancel_redraws = false;  // a cancelled prompt still repaints the view
        bool near_cap = false;        // the near distance is lowered to 3 afterwards, unsaved
        bool always_saves = false;    // OK stores every value and saves, changed or not
        // When set, the rows recorded instead of the parameter codes and code: all but the
        // last keep recording armed.
        std::function<std::vector<Record>(const std::vector<int>& checks)> records;
        // When set after the operation, the command ends there: no end of edit, no record, no
        // redraw.
        const bool* stopped = nullptr;
        // When set, it sees the typed values (absolute where so stored) before anything is
        // stored; false refuses the command after its own message.
        std::function<bool(const std::vector<double>& typed)> typed_ok;
    };
    // The common handler pattern. 0 when the command ran, 1 when its prompt was cancelled or a
    // typed value was refused.
    int RunCommand(const Command& c);

    // Handlers built so far.
    void OnFileNew();
    void OnEditUndo();
    void OnEditRedo();
    void OnIsAddFile();
    void OnIsCopyAdd();
    void OnCloseToAxis();
    void OnRotateLeft();
    void OnRotateRight();
    void OnEmpty() {}
    void OnAllSendNear();

    // The send driver: head 0..4, transport 0 network, 1 U-disk file, 2 USB. A send that fails
    // ends with one outcome line naming its first cause (SendOutcome).
    int SendToMachine(int head, int transport);
    // The send after its warnings: the pages, the heads' transports, the log and the job copy.
    int send_job(int head, int transport);
    // The year, month and day log folders of today; 0 made, 1..4 the folder that failed, named
    // in a box with the system's reason and then, what is left out for it.
    int MakeLogFolders(const std::string& then = {});
    std::string m_log_dirs[3];
    std::string m_copy_job, m_copy_path;  // the job whose day-folder copy is m_copy_path
    // A line in the day's send log for a file that did not go out: en / zh say what happened.
    void LogUnsent(const std::string& path, const char* en, const char* zh);

    std::string m_message;     // the last open or save message
    std::string m_shell_text;  // "open \"path\"" of the start file, or the last dropped file

    // Binds a family's command ids to their handlers.
    void bind_commands(std::initializer_list<std::pair<int, void (CvornDoc::*)()>> commands) {
        for (const auto& c : commands) m_commands[c.first] = c.second;
    }
    // ---- command families ----
    // ---- machine commands ----
    void bind_machine_commands();
    void OnMachineParam();
    void OnMachineRegister();
    void OnHeightUp();
    void OnHeightDown();
    void OnHeightOpen();
    void OnHeightSave();
    void OnShowMachine();
    void OnVerticalSplit();
    // Flips a switch that is read only at start-up, saves the settings, tells the operator,
    // lets the machine link go and quits so that the program starts again with it.
    void RestartWithSwitch(int* setting, const char* en, const char* zh);
    // Says why a restart is needed, lets the controller drop the link and ends the program.
    void QuitForRestart(const char* en, const char* zh);

    // The table-height map: point (i, j) at i x 240 + j, allocated once; rows and cols count
    // the intervals along X and Y (0: no map).
    std::vector<double> m_height = std::vector<double>(size_t(1000) * 240);
    int m_height_rows = 0;
    int m_height_cols = 0;
    int ValidateHeightMap();                   // 0 valid, 1 bad size or flat, 2 too uneven
    int LoadHeightMap(const std::string& path);  // 0 loaded, 1 not
    int SaveHeightMap(const std::string& path);  // 0 written, 1 invalid map, 2 not written
    int UploadHeightMap();                     // 0 read from the machine, else the error number
    int DownloadHeightMap();                   // 0 written to the machine, else the error number
    // Sends m_height_request and waits for its reply (any reply, or exactly "ok"): 0 or 6..10.
    int ReceiveHeightReply(int accept_any);
    int m_height_sock = -1;  // the socket of the running transfer
    bool m_height_tcp = false;
    uint32_t m_height_ip = 0;  // head 1
    std::string m_height_request;
    std::string m_height_reply;
    int m_height_values[10] = {};
    // ---- end machine commands ----
    // ---- page and view commands ----
    void bind_page_view_commands();
    // Page menu.
    void OnOpenPage();
    void OnSimulate();
    void OnFirstPage();
    void OnNextPage();
    void OnRestartPage();
    void OnShowPageMsg();
    void OnOnePage();
    void OnAdjustLastPage();
    void OnNextPagePrior();
    void OnIsOnlyClosed();
    void OnAutoAddEndline();
    void OnNonSendNextPage();
    void OnAddEndline();
    void OnDoDot();
    void OnShowHeadpos();
    void OnSendFileNameString();
    void OnTest();
    // View and Info menus.
    void OnShowStart();
    void OnShowEnd();
    void OnShowPenup();
    void OnShowSequence();
    void OnCenterSequence();
    void OnShowSequence2();
    void OnShowGrad();
    void OnShowPieceRect();
    void OnFillClosedOuter();
    void OnAntiAliasing();
    void OnFeedback();
    void OnSyncProjector();
    void OnSyncCursor();
    void OnProjectorConfig();
    void OnPreviewRunIndex();
    void OnShowRunIndex();
    void OnSelectWorked();
    void OnGraphInfo();
    void OnShowArea();
    // Splits the job into pages again and shows the first one before a run is displayed:
    // the split's result when it failed, else that of the first page.
    int Repaginate();
    // ---- end page and view commands ----
    // ---- saving commands ----
    void bind_saving_commands();
    void OnSaveAsPce();
    void OnSaveAsArr();
    void OnSaveAsOldPce();
    void OnSaveAsPlt();  // the built-in HPGL text; no menu item reaches it
    void OnSaveAsMachinePlt();
    void OnToProjector();
    void OnToUsbDisk();
    void OnOpenUsbDir();
    // ---- end saving commands ----
    // ---- file open commands ----
    void bind_file_open_commands();
    void OnFileOpen();
    void OnAddFile();
    void OnOpenDxf();
    void OnOpenPdfAi();
    void OnOpenLogDir();
    // "title.txt" in the program folder: the path opened last, for a companion program.
    static void write_title_file(const std::string& path);
    // The "copy add" prompt of the open commands and of a drop: count and gap, both stored on
    // OK (Cancel keeps them). The number of copies to read; 0 after "count is too large" (more
    // than 100, or a count no int holds), the stored count then back to 1.
    static int AskCopyCount();
    // The file history's open: a new drawing, the file read by the history's table whether it
    // exists or not, the processing, output line and title of an open; the list stays as it is.
    void OpenHistoryFile(const std::string& path);
    // The start file's name as the title files keep it: between the last separator and the
    // last dot, "" without a dot.
    static std::string start_title(const std::string& path);
    // ---- end file open commands ----
    // ---- document executor commands ----
    void bind_doc_executor_commands();
    // Runs an operation code as its menu command would run (row is not used); always 0.
    int RunOperation(int row, int code);
    // mode 1: row `index` of the main flow; mode 0: every checked row. Then the edit is
    // ended and the views updated whatever ran; always 0.
    int RunOperationList(int index, int mode);
    // File > optimize: the configured after-open processing on demand.
    void OnOptimizeChecked();
    // ---- end document executor commands ----
    // ---- page message commands ----
    void bind_page_msg_commands();
    void OnReadPageMsg();
    // ---- end page message commands ----
    // ---- old open commands ----
    void bind_old_open_commands();
    void OnOpenPltOld();
    void OnOpenDxfOld();
    void open_with_old_method(bool dxf);
    // ---- end old open commands ----
    // ---- batch commands ----
    void bind_batch_commands();
    void OnExecuteTxt();
    void OnExeOperateList();
    void OnExeOperateListDlg();
    void OnReadMonitorDir();
    // The hot-folder scan: reads at most one new file of the monitor folder and clears the
    // others of its type into "old". timer_call 1 from the view's timer, 0 from the menu.
    // The number of files read (0 or 1); 0 at once while another scan runs.
    int ReadMonitorFolders(int timer_call);
    // The last file of the scan, carried from call to call; OnNewDocument clears them.
    int m_monitor_busy = 0;
    std::string m_monitor_last_file;  // the file read by the current call, then the report line
    long long m_monitor_mtime = 0;    // whole seconds; 0 none yet
    long long m_monitor_atime = 0;    // the status-change time (any read moves the access time)
    std::string m_monitor_path;       // empty: none yet
    // The last file's size and modification time in ns: a rewrite within the same second is
    // still a change, so a file completed right after a read of its first part is read again.
    long long m_monitor_size = -1, m_monitor_mtime_ns = 0;
    // A file as the scan saw it: its size and modification time in ns.
    struct MonitorSeen {
        long long size = 0, mtime_ns = 0;
    };
    // Files read from the folder, by path, with the hash of their bytes: never read again while
    // they stay as they were, whatever became of their move into "old"; a change to other bytes
    // is a new job. A hash of 0: its send failed, so the same file copied in again is sent.
    // Forgotten once the file is gone.
    struct MonitorTaken : MonitorSeen {
        uint64_t hash = 0;
    };
    std::map<std::string, MonitorTaken> m_monitor_taken;
    // Files a reader (or the checks before it) refused, by path, as they were then: named once,
    // and not tried again until they change.
    std::map<std::string, MonitorSeen> m_monitor_refused;
    // Files named because they could not be moved into "old", and DXF files named as
    // incomplete: named again only once they changed.
    std::map<std::string, MonitorSeen> m_monitor_unmoved, m_monitor_incomplete;
    // The send of the file at path failed: the same file copied in again is a job to send.
    void MonitorSendFailed(const std::string& path);
    // Monitor-folder entries that are no regular file (a FIFO, socket, device, folder or a
    // link of any kind): named once, never opened, left where they are.
    std::set<std::string> m_monitor_special;
    // The last send command's outcome: 0 sent (over USB: handed to the worker), else failed.
    int m_send_result = 0;
    // ---- end batch commands ----
    // ---- send commands ----
    void bind_send_commands();
    // The send command: the machine choice, the file-name string, the send and what follows it.
    void OnSend();
    void OnSendToHead1();
    void OnSendToHead2();
    void OnSendToHead3();
    void OnSendToHead4();
    void OnSelectAndSendTo1();
    void OnSelectAndSendTo2();
    void OnSelectAndSendTo3();
    void OnSelectAndSendTo4();
    void OnCloseToAxisAndSend();
    void OnDeleteAfterSend();
    void OnIsFewSendNear();
    void OnCut();  // the cut job start from the menu
    // ---- end send commands ----
    // ---- job start commands ----
    // Link the cutter, check that it is ready, send the job and start it. StartCut, StartPrint
    // and StartPrintCut: 0 the job runs (or was handed over), 1 after a failure message.
    // StartLabel: 0 a label was started, 8 no label is left, -1 after a failure message.
    int StartCut();
    int StartLabel();
    int StartPrint();
    int StartPrintCut();
    // The print through the external print unit's folders: 0 its registered job was read back
    // into the auxiliary pieces, 1 otherwise.
    int PrintViaFolder();
    // ---- end job start commands ----
    // ---- conti commands ----
    void bind_conti_commands();
    // Sends the current page and watches each addressed head until it has it and cuts; a job
    // of more than one page then goes on page by page from the view's tick.
    void OnOnePageContinue();
    void OnIsRunNextPage();
    void OnPrint();
    void OnPrintAndCut();
    void OnPrintCutContinue();
    void OnPrintConfig();
    // ---- end conti commands ----
    // ---- label commands ----
    void bind_label_commands();
    // The label job start in mode 0 (label only), 1 (label and cut) or 2 (label and cut
    // continuously); StartLabel's result.
    int label_start(int mode);
    void OnLabel();
    void OnLabelAndCut();
    void OnLabelAndCutContinue();
    void OnLabelTypeConfig();
    void OnLabelOtherConfig();
    void OnPrefixSuffix();
    void OnLabelIP();
    void OnLabelTest();
    void OnTextAddPieceSize();
    void OnTextBehind();
    void OnTextBehindCorner();
    void OnTextCenter();
    // ---- end label commands ----
    // ---- import text commands ----
    void bind_import_text_commands();
    void OnImportText();
    // ---- end import text commands ----
    // ---- optimize commands ----
    void bind_optimize_commands();
    // Clean-up, linking and breaking.
    void OnDelNear();
    void OnDelIsolate();
    void OnDelLineMid();
    void OnDelOverlapLine();
    void OnDelRepeatPline();
    void OnDelSameSpan();
    void OnColline();
    void OnMerge();
    void OnMergeNear();
    void OnLinkShortGap();
    void OnLinkSameGap();
    void OnMakePiece();
    void OnSeparateAll();
    void OnUnionSameDist();
    void OnBreakLong();
    void OnBreakOnWorkrect();
    void OnHalfBreakLong();
    void OnBreakAtUpAll();
    void OnBreakAtVertexAll();
    // Start points and cutting direction.
    void OnChangeStartLeft();
    void OnChangeStartDown();
    void OnChangeStartRight();
    void OnChangeStartUp();
    void OnChangeStartLeftDown();
    void OnChangeStartRightDown();
    void OnChangeStartRightUp();
    void OnChangeStartLeftUp();
    void OnChangeStartMostSharp();
    void OnChangeStartLineMid();
    void OnChangeStartLineStart();
    void OnChangeStartLineEnd();
    void OnChangeStartLineMid2();
    void OnChangeStartNearCorner();
    void OnClockwise();
    void OnAnticlockwise();
    void OnOneDirection();
    void OnHorizontalFirst();
    void OnOnlyClosed();
    // Smoothing, points, shapes and transforms.
    void OnMeanSmooth();
    void OnInsertSmoothPt();
    void OnRoundSmooth();
    void OnSmashArc();
    void OnFormArc();
    void OnFormLongLine();
    void OnDelZShape();
    void OnDelSharpCorner();
    void OnInsertMid();
    void OnInsertCurvePoint();
    void OnShortLineToCircle();
    void OnShrinkShortClosed();
    void OnZoomShort();
    void OnCloseToAxis2();
    void OnRotateAll90();
    void OnRotateAllMinus90();
    void OnZoom();
    void OnZoomX();
    void OnZoomY();
    void OnExchangeXY();
    void OnInclineX();
    void OnInclineY();
    // Overcut and tool compensation, and the Info flags that guard them.
    void OnDoForwardCut();
    void OnDoForwardCut2();
    void OnDoBackwardCut();
    void OnDoBackwardCut2();
    void OnDoCornerOvercut();
    void OnCornerOvercut2();
    void OnNoOvercut();
    void OnNoOvercut2();
    void OnReverseCut();
    void OnReverseCut2();
    void OnShortenCut();
    void OnStraight();
    void OnCutOutward();
    void OnTowardSharp();
    void OnSharpGroove();
    void OnFindOvercutLine();
    void OnDoOffset();
    void OnOffsetLeft();
    void OnOffsetRight();
    void OnIsNonovercuted();
    void OnIsOffseted();
    // ---- end optimize commands ----
    // ---- status commands ----
    // The Status menu: what the left mouse button does in the view.
    void bind_status_commands();
    void OnModeSelect();
    void OnModeMove();
    void OnModeMoveX();
    void OnModeMoveY();
    void OnModeCopy();
    void OnModePenup();
    void OnModeBreak();
    void OnModeBreakmid();
    void OnModeChangeStart();
    void OnModeLine();
    void OnModeLine2();
    void OnModePolyline();
    void OnModeAddArc180();
    void OnModeAddCircle();
    void OnModeAddText();
    void OnModeAddPoint();
    void OnModeDelPoint();
    void OnModeChangePoint();
    void OnModeRoundCorner();
    void OnModeSquareCorner();
    void OnModeObliqueCorner();
    void OnModeExtendCross();
    void OnModeExtendCross2();
    void OnModeAddSizeMark();
    void OnModeMeasure();
    void OnModeMeasureDegree();
    void OnModeLineSorting();
    void OnModeClickSort();
    void OnModeLayout();
    void OnModeRotate();
    void OnModeMachinePolyline();
    // ---- end status commands ----
    // ---- draw commands ----
    void bind_draw_commands();
    void OnDrawLine();
    void OnDrawArc();
    void OnDrawArc2();
    void OnRect();
    void OnRoundRect();
    void OnEllipse();
    void OnEllipse2();
    void OnPolygon();
    void OnTrapezoid();
    void OnArchimedes();
    void OnTable1();
    void OnTable2();
    void OnTable3();
    void OnBox1();
    void OnBox2();
    void OnLine1();
    void OnGrad3();
    void OnProjectorGrad();
    void OnGrad();
    void OnChangePos();
    void OnChangeMidPos();
    void OnDrawToEnd();
    void OnPipe1();
    void OnPipe2();
    // ---- end draw commands ----
    // ---- transform commands ----
    void bind_transform_commands();
    void OnMirrorX();
    void OnMirrorY();
    void OnRotateLeft90();
    void OnRotateRight90();
    void OnPerspective();
    void OnCloseToLaser();
    void OnCloseToLaser2();
    void OnCloseToLaser3();
    void OnCloseToLaser4();
    void OnCloseToLaser5();
    void OnCloseToOrigin();
    void OnToPreLaserPos();
    void OnShrinkToCenter();
    void OnSimilarToCircle();
    void OnDash();
    void OnDash2();
    void OnRoundCorner0();
    void OnRoundCorner1();
    void OnRoundCorner2();
    void OnSetClose();
    void OnBreakAtUp();
    void OnBreakAtVertex();
    void OnPenupToPendown();
    void OnResize();
    // Head 1's position when close to laser (1, 2, 4, 5) last moved the selection to its spot;
    // unset until one did.
    double m_laser_pos[2] = {0, 0};
    bool m_laser_pos_set = false;
    void mirror_command(bool x_axis);
    void quarter_turn(int sign);
    void close_to_laser(int corner);
    void dash_command(int order);
    void round_corner_command(int kind);
    // ---- end transform commands ----
    // ---- cutting order commands ----
    void bind_cutting_order_commands();
    void OnNearPrior();
    void OnLeftPrior();
    void OnSortingTools();
    void OnSortInPieceNear();
    void OnSortInPieceMinLeft();
    void OnSortInPieceMinLeftNear();
    void OnSortInPieceMaxLeft();
    void OnSortInPieceShort();
    void OnSortInPieceMinYDown();
    void OnSortInPieceCenter();
    void OnSortInPieceInclude();
    void OnSortInPieceMaxYDown();
    void OnSortInPieceOrderSP();
    void OnSortInPieceSPInverted();
    void OnSortInPieceDefineSP();
    void OnSortInPieceMinYDownNear();
    void OnSortInPieceMaxYUp();
    void OnSortInPieceMaxRight();
    void OnSortingBar();
    void OnSortingBar2();
    void OnOrderSP();
    void OnOrderFirst();
    void OnOrderLast();
    void OnOrderForward();
    void OnOrderBackward();
    void OnOrderSetSequence();
    // ---- end cutting order commands ----
    // ---- notch commands ----
    void bind_notch_commands();
    void OnNotchIToV();
    void OnNotchTToV();
    void OnNotchUToV();
    void OnNotchVToV();
    void OnNotchTToI();
    void OnNotchUToI();
    void OnNotchVToI();
    void OnPartTNotch();
    void OnPartTNotchToI();
    void OnPartUNotch();
    void OnPartUNotchToI();
    void OnPartVNotch();
    void OnPartVNotchOutward();
    void OnPartVNotchToI();
    void OnInvertVNotch();
    void OnResizeVNotch();
    void OnRoundVNotch();
    void OnBreakITail();
    void OnBreakIHead();
    void OnBreakOutward();
    void OnMoveINotch();
    void OnSeparateTailINotch();
    void OnSelectINotch();
    void OnSelectTNotch();
    void OnSelectVNotch();
    // ---- end notch commands ----
    // ---- milling commands ----
    void bind_milling_commands();
    void OnFrame();
    void OnSlot();
    void OnConcave();
    void OnBreakCross();
    void OnFillHole();
    void OnDifference();
    void OnIntersection();
    // ---- end milling commands ----
    // ---- industry commands ----
    void bind_industry_commands();
    // Garments, curtains, sizes and alignment.
    void OnShowNcSizeMarks();
    void OnSelectHolePositions();
    void OnSelectTextInfo();
    void OnGbrHoleSP();
    void OnGbrLineSP();
    void OnCurtain();
    void OnCurtain2();
    void OnCurtain3();
    void OnAddSize();
    void OnPickCenter();
    void OnRecenter();
    // Companion programs, the background picture, the camera, pens by size and the industry.
    void OnMarkWin64();
    void OnProjector1();
    void OnImgToOutline();
    void OnPartSPBySize();
    void OnBmpShowStyle();
    void OnSetBmpWorkRect();
    void OnBmpRotateType();
    void OnSetCameraIP();
    void OnSelectIndustry();
    // ---- end industry commands ----
    // ---- edit commands ----
    void bind_edit_commands();
    void OnChangeToSP0();
    void OnChangeToSP1();
    void OnChangeToSP2();
    void OnChangeToSP3();
    void OnChangeToSP4();
    void OnChangeToSP5();
    void OnChangeToSP6();
    void OnChangeToSP7();
    void OnChangeToSP8();
    void OnChangeToSP9();
    void OnChangeToSP10();
    void OnChangeToSP11();
    void OnCopyHere();
    void OnCopyHereInner();
    void OnCopyHereOuter();
    void OnCopyToRight();
    void OnCopyToEnd();
    void OnCopyToUp();
    void OnArrayCopy();
    void OnFillWorkrect();
    void OnEditDelete();
    void OnUnion();
    void OnSeparate();
    void OnReverse();
    void OnReverseOrder();
    void OnAddReverseLine();
    // ---- end edit commands ----
    // ---- select commands ----
    void bind_select_commands();
    // By shape and size.
    void OnSelectAll();
    void OnInvertSel();
    void OnClearSelect();
    void OnSelectClosed();
    void OnSelectClockwise();
    void OnSelectAnticlockwise();
    void OnSelectXStartSmall();
    void OnSelectXEndSmall();
    void OnSelectYStartSmall();
    void OnSelectYEndSmall();
    void OnSelectHorizontal();
    void OnSelectVertical();
    void OnSelectIsolate();
    void OnSelectClosedLong();
    void OnSelectClosedShort();
    void OnSelectOuterFrame();
    void OnSelectLongSpan();
    void OnSelectLongLength();
    void OnSelectShortSpan();
    void OnSelectShortLength();
    void OnSelectMidSpan();
    void OnSelectMidLength();
    void OnSelectInnerLine();
    void OnSelectShortSeg();
    void OnSelectCircleMark();
    void OnSelectNearby();
    void OnSelectSame();
    void OnSelectSameDist();
    void OnDelSameDist();
    void OnSelectBySequence();
    // By pen, head and page; the selection modes; select tools.
    void OnSelectSP0();
    void OnSelectSP1();
    void OnSelectSP2();
    void OnSelectSP3();
    void OnSelectSP4();
    void OnSelectSP5();
    void OnSelectSP6();
    void OnSelectSP7();
    void OnSelectSP8();
    void OnSelectSP9();
    void OnSelectSP10();
    void OnSelectSP11();
    void OnSelectInSel();
    void OnSelectHead1();
    void OnSelectHead2();
    void OnSelectHead3();
    void OnSelectHead4();
    void OnSelectThisPage();
    void OnAddSelectMode();
    void OnPieceSelectMode();
    void OnCadSelectMode();
    void OnIsDragMove();
    void OnSelectTools();
    // ---- end select commands ----
    // ---- industry offset commands ----
    // The Industry menu's offsets, extends and mark line commands.
    void bind_industry_offset_commands();
    void OnOffsetIn();
    void OnOffsetOut();
    void OnExtendEnd();
    void OnExtendStart();
    void OnExtendStartEnd();
    void OnExtendStartEnd2();
    void OnExtendEnd2();
    void OnExtTrack();
    void OnSameCirclesToSP7();
    void OnGetCross();
    void OnAdd4Corner();
    void OnGetSpanLong();
    void OnCrossToCircle();
    void OnAdd4Circle();
    void OnSP7CopyToSP4();
    void OnMirrorAllX();
    void OnQueryMarkPosFromMachine();
    void OnCutMarkSP7();
    void OnQueryCameraPosFromMachine();
    void OnReduceSP7Mark();
    // ---- end industry offset commands ----
    // ---- options dialog commands ----
    void bind_config_commands();
    // Optimize > config and the view's P key: the full options dialog, then the view's focus.
    void OnOptimizeConfig();
    // The full options dialog: values in, shown, and after OK back, corrected, saved and applied.
    int RunConfigDialog();
    int RunQuickConfigDialog();
    // The panels' Config buttons: the industry selection first when asked, then the quick
    // dialog for choice 1 and the full one otherwise.
    int OpenConfig(int choice);
    // ---- end options dialog commands ----
    // ---- end command families ----

private:
    void rotate_by_step(int sign, int code);
    void change_start_command(int mode, int code, int selected_code, bool up_angle, bool records_up_angle);
    void direction_command(bool clockwise);
    void forward_cut_command(bool selected);
    void backward_cut_command(bool selected);
    void corner_overcut_command(bool selected);
    void no_overcut_command(int kind, int code);
    void reverse_cut_command(int kind, bool shorten);
    void zoom_command(int axes);
    void offset_side_command(bool left);
    void outer_sort_command(int kind);
    void inner_sort_command(int criterion, int code, int selected_code, int reverse);
    void bar_sort_command(int mode, int code);
    void manual_order_command(int (Cengine::*order)(), bool sequence, int code);
    void curtain_command(double f, double g, int code);
    void start_companion(const char* program, const char* folder, const char* zh_missing);
    void config_action(CconfigDlg& d, int action);
    int m_modified = 0;
    std::string m_title;
    std::map<int, void (CvornDoc::*)()> m_commands;
    int m_running_command = 0;
};
