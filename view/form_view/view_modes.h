#pragma once
// The form view's modes (CVorlanView::m_nMode) and busy states (m_nBusy).
// While the view is busy nearly every command is disabled.

constexpr int MODE_INPUT = 0;          // typing into fields
constexpr int MODE_FIELD_CREATE = 1;   // drawing and editing fields
constexpr int MODE_FRAME_EDIT = 2;     // never requested; kept for its number
constexpr int MODE_IMPORT_PREVIEW = 3; // an import is previewed on the form
constexpr int MODE_FIELD_ORDER = 4;    // clicks give fields their input order
constexpr int MODE_FIND = 5;           // find or replace dialog open
constexpr int MODE_SKEW = 6;           // a skew line is drawn by hand
constexpr int MODE_PRINT_SCALE = 7;    // print-scale dialog open
constexpr int MODE_SPLIT = 8;          // a field is split with dividers

constexpr int BUSY_NONE = 0;
constexpr int BUSY_IMPORT_PREVIEW = 1;
constexpr int BUSY_FIND = 2;
constexpr int BUSY_FIELD_ORDER = 3;
constexpr int BUSY_SKEW = 4;
constexpr int BUSY_PRINT_SCALE = 5;
constexpr int BUSY_SPLIT = 6;

// Bits of CVorlanView::m_wToolFlags.
constexpr unsigned TOOL_ZOOM = 0x0001;
constexpr unsigned TOOL_SCROLL = 0x0002;

// Codes of UM_FIELDEDITOR to the canvas, as far as the view sends them.
constexpr int FE_COMMIT = 0;
constexpr int FE_OPEN_FIELD = 4;
constexpr int FE_OPEN_READONLY = 5;
constexpr int FE_OPEN = 6;
