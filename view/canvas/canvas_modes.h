#pragma once
// What a left or right click on the canvas means; the view sets one for each
// of its own modes.

constexpr int CANVAS_FIELD_EDIT = 2;     // trackers, select, toggle, rubber band; context menu
constexpr int CANVAS_INPUT = 4;          // a click opens the editor on an input field
constexpr int CANVAS_FRAME_EDIT = 5;     // as field edit, without context menu or tracker cursors
constexpr int CANVAS_DIVIDER = 6;        // add, remove or pick a split divider
constexpr int CANVAS_IMPORT_PREVIEW = 7; // clicks do nothing
constexpr int CANVAS_FIELD_ORDER = 8;    // a click gives the field the next order position
constexpr int CANVAS_FIND = 9;           // clicks do nothing
constexpr int CANVAS_SKEW_LINE = 10;     // drag draws the skew line
constexpr int CANVAS_PRINT_SCALE = 11;   // clicks do nothing
