// Named numbers the program compares against. The special-handling numbers of the setting
// "special mode" (Cengine::m_special_mode) each turn on one shop's way of working; a folder holds
// one number at a time, so each name says what its number switches on. The edit kinds and tags
// of Cengine::begin_edit and end_edit: only those below behave apart; every other tag given to
// end_edit only labels the calling command family (1, 10, 20, 130, ...). Then the results that
// callers tell apart: a run's exit status and the worker's USB transfer.
#pragma once

// m_special_mode
constexpr int kSpecialNone = 0;
constexpr int kSpecialTouchLog = 1;              // the touch-screen log kept in a customer's format
constexpr int kSpecialInkjetHandOff = 2;         // jobs handed to an external inkjet machine
constexpr int kSpecialUnlocked = 3;              // saving, the PLT scale, single pages, copies, drag-move
constexpr int kSpecialShowTrack = 4;             // the cutting track shown after a job is sent
constexpr int kSpecialAxisToYPlus = 5;           // "close to axis" moves toward Y+
constexpr int kSpecialLastPageClosedOnly = 6;    // the last page's paging distance counts closed shapes
constexpr int kSpecialSelectionMargins = 7;      // the selection's distances to the work-area edges
constexpr int kSpecialClickSort = 8;             // click-sort: a clicked piece's first path becomes SP1
constexpr int kSpecialPltTwoDecimals = 9;        // saved PLT files carry two decimals
constexpr int kSpecialJsonSizeInName = 10;       // JSON garment sizes given in "Name", not "Size"
constexpr int kSpecialDxfTextHalved = 11;        // text read from DXF is halved in size
constexpr int kSpecialRepeatedMarks = 12;        // page marks repeated on a single copy (mark mode 2)
constexpr int kSpecialLocalWex = 13;             // sending to the local wex program at 127.0.0.1
constexpr int kSpecialStrictINotch = 14;         // I to V notch only within 30 degrees of square
constexpr int kSpecialFlipYOnOpen = 15;          // Y reversed when a file is opened (mirror about X)
constexpr int kSpecialFlipXOnOpen = 16;          // X reversed when a file is opened (mirror about Y)
constexpr int kSpecialBedINotch = 17;            // the cutting bed's joined I notch: a V notch of width 0
constexpr int kSpecialLabelMachine = 18;         // the networked label machine's TCP server on port 8100
constexpr int kSpecialProjectorHandOff = 19;     // jobs handed to an external projection program
constexpr int kSpecialPunching = 20;             // punching machine: a head request adds a point
constexpr int kSpecialRectWithCompensation = 21; // rectangles drawn by size include the compensation
constexpr int kSpecialCounters = 10075;          // the controller's customer 75: the custom page's counters

// Cengine::begin_edit kinds and end_edit tags that behave apart.
constexpr int kEditGeometry = 1;         // a change of geometry: the first of a command takes the undo snapshot
constexpr int kEditSelectionOnly = 310;  // the selected flags only: no snapshot, extents and paging kept
constexpr int kEditKeepPaging = 320;     // end_edit keeps the paging and pick state (sends, paging)

// Exit statuses of a run. Where a refusal has its own number, the run's status says which.
inline constexpr int kExitSent = 0;         // the job went out (or nothing was asked to go)
inline constexpr int kExitSendFailed = 1;   // machine unreachable, refused, broken link; a refused start
inline constexpr int kExitUsage = 2;        // an option the program does not know
inline constexpr int kExitUnreadable = 3;   // the drawing could not be read or held nothing to send
inline constexpr int kExitSentInPart = 4;   // the job went out without some of its drawing
inline constexpr int kExitSignalBase = 128; // a stopped run: this plus the signal (130 SIGINT, 143 SIGTERM)

// The file writers' (write_pce, write_plt, write_dxf, write_arr, write_ufl) result for a file
// that could not be created or written; 0 is written, other numbers are each writer's own.
inline constexpr int kWriteCannotCreate = 2;

// Cengine::m_usb_send_result: the worker's answer to a USB send request.
inline constexpr int kUsbNoResult = 0;  // none yet, or taken by timer 3
inline constexpr int kUsbSent = 1;      // the transfer went out
inline constexpr int kUsbFailed = -1;   // the transfer failed
