#pragma once
// The frame's part of command routing: its single entries, searched first,
// then its ranges, whose ids are passed on to the view's dispatcher. The view's
// own entries come before both and the application's after them.
#include "view/commands/command_ids.h"

#include <array>

struct CommandRange {
    unsigned first, last;
    constexpr bool contains(unsigned id) const { return id >= first && id <= last; }
};

// In the order the frame searches them.
constexpr std::array<unsigned, 36> kFrameSingleEntries{
    ID_FILE_SCAN,        ID_NEW_FROM_FILE,     ID_NEW_FROM_SCANNER,   ID_FORMAT_COLOR,
    ID_SCANNER_SETUP,    ID_IMAGE_ROTATE_MENU, ID_PAPER_OFFSET,       ID_SETTINGS,
    ID_VIEW_TRANSPARENT, ID_FIELD_TEXT_INSET,  ID_EDIT_FIND,          ID_EDIT_REPLACE,
    ID_FILE_PRINT_SETUP, ID_PRINT_TEXT_ONLY,   ID_PRINT_WITH_IMAGE,   ID_IMAGE_DESKEW_MANUAL,
    ID_EDIT_CLEAR,       ID_EDIT_COPY,         ID_EDIT_CUT,           ID_EDIT_PASTE,
    ID_EDIT_UNDO,        ID_VIEW_FIELD_BAR,    ID_VIEW_OPERATION_BAR, ID_VIEW_IMAGE_BAR,
    ID_VIEW_RECORD_BAR,  ID_VIEW_FORMAT_BAR,   ID_VIEW_BUTTON_TEXT,   ID_SELECT_ALL,
    ID_PRINT_SCALE,      ID_FIELD_RESET_NAMES, ID_HELP_TOPICS,        ID_FILE_PRINT_TEST,
    ID_FIELD_SPLIT,      ID_VIEW_FIELD_ORDER,  ID_AUTO_UPDATE,        ID_UNDO_BUTTON,
};

constexpr std::array<CommandRange, 14> kFrameForwardRanges{{
    {32773, 32779},
    {32784, 32800},
    {32801, 32810},
    {32833, 32834},
    {32841, 32850},
    {32864, 32866},
    {32859, 32862},
    {57600, 57609},
    {32816, 32819},
    {32917, 32918},
    {32781, 32783},
    {32900, 32915},
    {57632, 57644},
    {32826, 32827},
}};

// The status bar's own toggle, handled by the window itself.
constexpr unsigned kFrameworkStatusBarToggle = ID_VIEW_STATUS_BAR;
