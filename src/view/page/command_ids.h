/*
 * Defines the numeric command ids as compile-time constants in mirel::cmd, grouped by who handles
 * them: the frame's document and work-form commands, ruler styles and frame messages, then the
 * view's editing, drawing-tool and arrangement commands. The values are fixed numbers shared with
 * the menus and the host, so changing one breaks every sender that still uses the old number. The
 * built-in context menu, for instance, writes 33025 directly rather than kAlignLeft. The ids are
 * not contiguous and frame and view numbers interleave, so no numeric range tells a frame command
 * from a view command.
 */
#pragma once
// Numeric command ids of the frame and the view. The component's menus, its
// context menus and the host interface deliver these same numbers.

namespace mirel::cmd {

// --- frame: documents ---
inline constexpr int kNewDocument = 57600;
inline constexpr int kOpenDocument = 57601;
inline constexpr int kCloseDocument = 57602; // posted to the main window
inline constexpr int kSaveDocument = 57603;
inline constexpr int kSaveDocumentAs = 57604;
inline constexpr int kPrint = 57607;
inline constexpr int kPrintPreview = 57609;
// These two sit apart from the 576xx block above, and kPageSetup below is far lower; the list is
// not in numeric order.
inline constexpr int kExportPageBitmaps = 33131;
inline constexpr int kProtectDocument = 33078;
inline constexpr int kPageSetup = 2873;

// --- frame: work forms ---
inline constexpr int kDeleteWorkForm = 2945;
inline constexpr int kRenameWorkForm = 2946;
inline constexpr int kInsertWorkFormAtEnd = 33357;
inline constexpr int kInsertWorkFormBefore = 33163;
inline constexpr int kInsertWorkFormAfter = 33164;
inline constexpr int kCopyWorkForm = 33227;
inline constexpr int kPasteWorkFormAtEnd = 33228;
inline constexpr int kPasteWorkFormBefore = 33229;
inline constexpr int kPasteWorkFormAfter = 33230;
inline constexpr int kPreviousWorkForm = 33345; // F5
inline constexpr int kNextWorkForm = 33346; // F6
// kSwitchWorkFormFirst + i selects work form i for i from 0 to 29, so 33306 to 33335 must stay
// free of other commands.
inline constexpr int kSwitchWorkFormFirst = 33306; // + index, up to 30 entries
inline constexpr int kSwitchWorkFormCount = 30;

// --- frame: rulers ---
inline constexpr int kRulerStyleScale = 33282;
inline constexpr int kRulerStyleRowColumn = 33283;
inline constexpr int kRulerStyleTableHeader = 33284;

// --- frame messages ---
inline constexpr int kMessageActivateWorkForm = 33352;
inline constexpr int kMessageInsertWorkForm = 33353;
inline constexpr int kMessageUpdateRuler = 33354;
inline constexpr int kMessageMoveCursorPos = 33355;

// --- view ---
inline constexpr int kCaretToDocumentStart = 33097;
inline constexpr int kCaretToDocumentEnd = 33098;
inline constexpr int kExtendToDocumentStart = 2910;
inline constexpr int kExtendToDocumentEnd = 2911;
inline constexpr int kExtendToLineEnd = 2912;
inline constexpr int kExtendToLineStart = 2913;
inline constexpr int kExtendLeft = 2905;
inline constexpr int kExtendRight = 2906;
inline constexpr int kExtendUp = 2907;
inline constexpr int kExtendDown = 2908;
inline constexpr int kDelete = 57632;
inline constexpr int kCopy = 57634;
inline constexpr int kCut = 57635;
inline constexpr int kPaste = 57637;
inline constexpr int kPasteSpecial = 57639;
inline constexpr int kSelectAll = 57642;
// kUndo and kRedo are the ids that the context menu's first two entries send.
inline constexpr int kUndo = 57643;
inline constexpr int kRedo = 57644;

// --- view: drawing tools ---
inline constexpr int kSelectObjects = 2861;
inline constexpr int kDrawLine = 2863;
inline constexpr int kDrawRectangle = 2864;
inline constexpr int kDrawRoundRect = 2866;
inline constexpr int kDrawEllipse = 2867;
inline constexpr int kDrawCircle = 33075;
inline constexpr int kDrawPolyLine = 33134;
inline constexpr int kDrawPolygon = 33137;
inline constexpr int kDrawCurve = 33161;
inline constexpr int kDrawRegularPolygon = 33162;
inline constexpr int kDrawCross = 33176;
inline constexpr int kDrawStar5 = 33178;
inline constexpr int kDrawStar4 = 33180;
inline constexpr int kDrawCylinder = 33181;
inline constexpr int kDrawCube = 33182;
inline constexpr int kDrawCone = 33185;
// kDrawPyramid (33183) is numbered below kDrawCone (33185), so look values up by name rather than
// assuming order.
inline constexpr int kDrawPyramid = 33183;
inline constexpr int kDrawTextBox = 2884;
inline constexpr int kDrawCircledText = 33114;
inline constexpr int kDrawButton = 33068;
inline constexpr int kDrawRotateChar = 33338;
inline constexpr int kHeader = 33122;
inline constexpr int kFooter = 33123;
inline constexpr int kPageNumbers = 33124;
inline constexpr int kGroup = 33159;
inline constexpr int kUngroup = 33160;
inline constexpr int kAutoCommand = 33059;
inline constexpr int kFrameProperties = 33063;
inline constexpr int kObjectProperties = 33158;
// kDateTime, at 179, is the smallest id in this file.
inline constexpr int kDateTime = 179;
inline constexpr int kObjectSelectMode = 33296;
inline constexpr int kCopyPage = 33053;
inline constexpr int kPastePage = 33054;
inline constexpr int kDeleteCurrentPage = 33058;

// --- view: the selected objects ---
inline constexpr int kAlignLeft = 33025;
inline constexpr int kAlignRight = 33044;
inline constexpr int kAlignTop = 33034;
inline constexpr int kAlignBottom = 33035;
inline constexpr int kCentreHorizontally = 33038;
inline constexpr int kCentreVertically = 33037;
inline constexpr int kSameWidth = 33341;
inline constexpr int kSameHeight = 33342;
inline constexpr int kSameSize = 33343;
inline constexpr int kSpaceAcross = 33339;
inline constexpr int kSpaceDown = 33340;
// These four are the stacking entries of the context menu, 33045 to 33048.
inline constexpr int kToFront = 33045;
inline constexpr int kToBack = 33046;
inline constexpr int kForward = 33047;
inline constexpr int kBackward = 33048;
inline constexpr int kLock = 33060;
inline constexpr int kLockForGood = 33155;

} // namespace mirel::cmd
