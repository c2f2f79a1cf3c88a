/*
 * Numbers the commands and pairs each number with its own spelling as text, so code can switch on
 * the number and logs or tests can print the name. The constants come first, in ascending order
 * with gaps, in one block from 32771 to 32926 and a second from 57600 up. The table below repeats
 * them in the same order, and CommandName searches that table. A new command therefore takes two
 * edits, a constant and a table entry; the compiler accepts the first without the second, and the
 * name then comes back empty. Everything is constexpr and there is no state to set up.
 */
#pragma once
// Command ids of menus, accelerators and toolbars. The main frame builds its
// menus, keys and toolbars from them and the form view's dispatcher switches
// on them, so each id is named once, here.
#include <array>
#include <string_view>

// The lowest id. All ids fit in 16 bits unsigned, but each is above 32767, so a signed 16-bit
// variable would turn this one into -32765 (32771 - 65536). Keep ids in unsigned types when
// passing them on.
constexpr unsigned ID_FILE_SCAN = 32771;
// 32772 is skipped, and more gaps follow. A loop that counts from the first id to the last meets
// numbers that stand for no command; walk kCommandIdNames instead to visit just the real ones.
constexpr unsigned ID_FILE_SAVE_IMAGE = 32773;
constexpr unsigned ID_FILE_OPEN_DOCUMENT = 32774;
constexpr unsigned ID_FILE_SAVE_DOCUMENT = 32775;
constexpr unsigned ID_FILE_OPEN_TEMPLATE = 32776;
constexpr unsigned ID_FILE_SAVE_TEMPLATE = 32777;
constexpr unsigned ID_FILE_IMPORT = 32778;
constexpr unsigned ID_FILE_EXPORT = 32779;
constexpr unsigned ID_PAPER_OFFSET = 32780;
constexpr unsigned ID_SELECT_ALL = 32781;
// The attribute pair has ids of its own, apart from ID_EDIT_COPY (57634) and ID_EDIT_PASTE
// (57637). A case for one pair does not catch the other.
constexpr unsigned ID_EDIT_COPY_ATTR = 32782;
constexpr unsigned ID_EDIT_PASTE_ATTR = 32783;
constexpr unsigned ID_MODE_INPUT = 32784;
constexpr unsigned ID_MODE_FIELD = 32785;
constexpr unsigned ID_MODE_FIELD_ORDER = 32786;
constexpr unsigned ID_FIELD_TEXT_INSET = 32787;
constexpr unsigned ID_FIELD_AUTOCREATE = 32788;
constexpr unsigned ID_FIELD_ENLARGE = 32789;
constexpr unsigned ID_FIELD_SHRINK = 32790;
// The four sides run top, bottom, right, left, so right (32793) comes before left (32794). Code
// that works out a side from id - ID_FIELD_ALIGN_TOP must use this order: 2 is right, 3 is left.
constexpr unsigned ID_FIELD_ALIGN_TOP = 32791;
constexpr unsigned ID_FIELD_ALIGN_BOTTOM = 32792;
constexpr unsigned ID_FIELD_ALIGN_RIGHT = 32793;
constexpr unsigned ID_FIELD_ALIGN_LEFT = 32794;
constexpr unsigned ID_FIELD_SAME_HEIGHT = 32795;
constexpr unsigned ID_FIELD_SAME_WIDTH = 32796;
// This id and the next two have counterparts in ID_FORMAT_FONT_GROW, ID_FORMAT_FONT_SHRINK and
// ID_FORMAT_FONT_AUTOFIT (32864 to 32866). The values differ, so a switch that should treat both
// sets alike needs a case label for each.
constexpr unsigned ID_FONT_GROW = 32797;
constexpr unsigned ID_FONT_SHRINK = 32798;
constexpr unsigned ID_FONT_AUTOFIT = 32799;
constexpr unsigned ID_FIELD_MERGE = 32800;
constexpr unsigned ID_FIELD_CLEAR_TEXT = 32801;
constexpr unsigned ID_FIELD_FIX_ERRORS = 32802;
constexpr unsigned ID_RECORD_NEW = 32803;
constexpr unsigned ID_RECORD_DUPLICATE = 32804;
constexpr unsigned ID_RECORD_DELETE = 32805;
// The four moves are consecutive, but 32806 lies unused between them and ID_RECORD_DELETE.
// ID_RECORD_DELETE_ALL is far off at 32917, so a range test from ID_RECORD_NEW to ID_RECORD_LAST
// misses it.
constexpr unsigned ID_RECORD_FIRST = 32807;
constexpr unsigned ID_RECORD_PREV = 32808;
constexpr unsigned ID_RECORD_NEXT = 32809;
constexpr unsigned ID_RECORD_LAST = 32810;
constexpr unsigned ID_VIEW_TRANSPARENT = 32813;
constexpr unsigned ID_VIEW_FIELD_ORDER = 32814;
// Right comes before left here too. ID_IMAGE_ROTATE_MENU is not part of this run; it has the
// separate value 32845.
constexpr unsigned ID_IMAGE_ROTATE_RIGHT = 32816;
constexpr unsigned ID_IMAGE_ROTATE_LEFT = 32817;
constexpr unsigned ID_IMAGE_ROTATE_180 = 32818;
constexpr unsigned ID_IMAGE_DESKEW_AUTO = 32819;
constexpr unsigned ID_IMAGE_DESKEW_MANUAL = 32820;
// The five bars and the attribute panel take 32821 to 32826 without a gap. ID_VIEW_STATUS_BAR is
// outside the run, at 59393, so a range test over the bars does not include it.
constexpr unsigned ID_VIEW_OPERATION_BAR = 32821;
constexpr unsigned ID_VIEW_FIELD_BAR = 32822;
constexpr unsigned ID_VIEW_IMAGE_BAR = 32823;
constexpr unsigned ID_VIEW_RECORD_BAR = 32824;
constexpr unsigned ID_VIEW_FORMAT_BAR = 32825;
constexpr unsigned ID_VIEW_ATTR_PANEL = 32826;
constexpr unsigned ID_VIEW_PRINTABLE_AREA = 32827;
constexpr unsigned ID_SETTINGS = 32828;
constexpr unsigned ID_SCANNER_SETUP = 32829;
constexpr unsigned ID_HELP_TOPICS = 32830;
constexpr unsigned ID_VIEW_ZOOM_IN = 32833;
constexpr unsigned ID_VIEW_ZOOM_OUT = 32834;
// Distinct from ID_VIEW_FIT_WINDOW (32850), which is declared further down because the list
// follows the values. Handling one id leaves the other unhandled.
constexpr unsigned ID_VIEW_FIT_WINDOW2 = 32835;
constexpr unsigned ID_CANVAS_FIELD_EDIT = 32836;
constexpr unsigned ID_VIEW_SAMPLE_TEXT = 32837;
constexpr unsigned ID_FIELD_SPLIT = 32838;
constexpr unsigned ID_CHECK_TOGGLE = 32839;
constexpr unsigned ID_TOOL_ZOOM = 32841;
constexpr unsigned ID_TOOL_SCROLL = 32842;
constexpr unsigned ID_IMAGE_ROTATE_MENU = 32845;
constexpr unsigned ID_IMAGE_ERASE = 32846;
constexpr unsigned ID_IMAGE_DENOISE = 32847;
// A different value from ID_EDIT_UNDO (57643), so enabling or routing one has no effect on the
// other unless both are named.
constexpr unsigned ID_UNDO_BUTTON = 32848;
constexpr unsigned ID_VIEW_SCALE = 32849;
constexpr unsigned ID_VIEW_FIT_WINDOW = 32850;
constexpr unsigned ID_NEW_FROM_SCANNER = 32851;
constexpr unsigned ID_NEW_FROM_FILE = 32852;
constexpr unsigned ID_FORMAT_FONTNAME = 32859;
constexpr unsigned ID_FORMAT_FONTSIZE = 32860;
constexpr unsigned ID_FORMAT_BOLD = 32861;
constexpr unsigned ID_FORMAT_ITALIC = 32862;
constexpr unsigned ID_FORMAT_COLOR = 32863;
// Offsets match the earlier font set: each of these three is 67 above its counterpart, as in 32864
// - 32797. Naming both ids is still clearer than relying on that distance.
constexpr unsigned ID_FORMAT_FONT_GROW = 32864;
constexpr unsigned ID_FORMAT_FONT_SHRINK = 32865;
constexpr unsigned ID_FORMAT_FONT_AUTOFIT = 32866;
// The sixteen named colours fill 32900 to 32915 without a gap, so id - ID_COLOR_BLACK gives an
// index from 0 to 15; ID_COLOR_RED gives 32909 - 32900 = 9. Inserting or reordering a colour would
// shift such an index for those after it.
constexpr unsigned ID_COLOR_BLACK = 32900;
constexpr unsigned ID_COLOR_BROWN = 32901;
constexpr unsigned ID_COLOR_GREEN = 32902;
constexpr unsigned ID_COLOR_OLIVE = 32903;
constexpr unsigned ID_COLOR_NAVY = 32904;
constexpr unsigned ID_COLOR_PURPLE = 32905;
constexpr unsigned ID_COLOR_TEAL = 32906;
constexpr unsigned ID_COLOR_GRAY = 32907;
constexpr unsigned ID_COLOR_SILVER = 32908;
constexpr unsigned ID_COLOR_RED = 32909;
constexpr unsigned ID_COLOR_LIME = 32910;
constexpr unsigned ID_COLOR_YELLOW = 32911;
constexpr unsigned ID_COLOR_BLUE = 32912;
constexpr unsigned ID_COLOR_FUCHSIA = 32913;
constexpr unsigned ID_COLOR_AQUA = 32914;
constexpr unsigned ID_COLOR_WHITE = 32915;
// Directly follows the sixteen colours, at offset 16, but names no particular colour. A range test
// for the fixed colours has to stop at ID_COLOR_WHITE, or this id would index one past a table of
// sixteen.
constexpr unsigned ID_COLOR_OTHER = 32916;
// From here to ID_AUTO_UPDATE the ids belong to mixed groups and are placed by value, so look for
// a record, file, print or field command here as well as in its main run.
constexpr unsigned ID_RECORD_DELETE_ALL = 32917;
constexpr unsigned ID_FILE_SAVE_DOCUMENT_AS = 32918;
constexpr unsigned ID_PRINT_TEXT_ONLY = 32920;
constexpr unsigned ID_PRINT_WITH_IMAGE = 32921;
constexpr unsigned ID_VIEW_BUTTON_TEXT = 32922;
constexpr unsigned ID_PRINT_SCALE = 32923;
constexpr unsigned ID_FIELD_RESET_NAMES = 32924;
constexpr unsigned ID_FILE_PRINT_TEST = 32925;
constexpr unsigned ID_AUTO_UPDATE = 32926;
// The second block starts here, more than 24,000 above ID_AUTO_UPDATE. An array indexed directly
// by id would be almost all holes, which is why the names are kept as pairs.
constexpr unsigned ID_FILE_NEW = 57600;
constexpr unsigned ID_FILE_OPEN = 57601;
constexpr unsigned ID_FILE_PRINT_SETUP = 57606;
constexpr unsigned ID_FILE_PRINT = 57607;
constexpr unsigned ID_FILE_PRINT_DIRECT = 57608;
constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
constexpr unsigned ID_EDIT_CLEAR = 57632;
constexpr unsigned ID_EDIT_COPY = 57634;
constexpr unsigned ID_EDIT_CUT = 57635;
constexpr unsigned ID_EDIT_FIND = 57636;
constexpr unsigned ID_EDIT_PASTE = 57637;
constexpr unsigned ID_EDIT_REPLACE = 57641;
constexpr unsigned ID_EDIT_UNDO = 57643;
constexpr unsigned ID_APP_ABOUT = 57664;
constexpr unsigned ID_APP_EXIT = 57665;
// The highest id, and so the last table entry. A larger one belongs after it in both lists.
constexpr unsigned ID_VIEW_STATUS_BAR = 59393;

// One row of the id-to-name table. The array deduces its length from its rows, so adding one needs
// no count to be changed. Each row spells the constant twice, once as a value and once as text;
// the compiler checks the value but not the text, so a renamed constant needs its string edited by
// hand.
struct CommandIdName {
    unsigned id;
    // Views a string literal, which lives as long as the program, so a name from CommandName can
    // be kept without copying.
    std::string_view name;
};

// Every id with its name, in ascending id order.
constexpr std::array kCommandIdNames{
    CommandIdName{ID_FILE_SCAN, "ID_FILE_SCAN"},
    CommandIdName{ID_FILE_SAVE_IMAGE, "ID_FILE_SAVE_IMAGE"},
    CommandIdName{ID_FILE_OPEN_DOCUMENT, "ID_FILE_OPEN_DOCUMENT"},
    CommandIdName{ID_FILE_SAVE_DOCUMENT, "ID_FILE_SAVE_DOCUMENT"},
    CommandIdName{ID_FILE_OPEN_TEMPLATE, "ID_FILE_OPEN_TEMPLATE"},
    CommandIdName{ID_FILE_SAVE_TEMPLATE, "ID_FILE_SAVE_TEMPLATE"},
    CommandIdName{ID_FILE_IMPORT, "ID_FILE_IMPORT"},
    CommandIdName{ID_FILE_EXPORT, "ID_FILE_EXPORT"},
    CommandIdName{ID_PAPER_OFFSET, "ID_PAPER_OFFSET"},
    CommandIdName{ID_SELECT_ALL, "ID_SELECT_ALL"},
    CommandIdName{ID_EDIT_COPY_ATTR, "ID_EDIT_COPY_ATTR"},
    CommandIdName{ID_EDIT_PASTE_ATTR, "ID_EDIT_PASTE_ATTR"},
    CommandIdName{ID_MODE_INPUT, "ID_MODE_INPUT"},
    CommandIdName{ID_MODE_FIELD, "ID_MODE_FIELD"},
    CommandIdName{ID_MODE_FIELD_ORDER, "ID_MODE_FIELD_ORDER"},
    CommandIdName{ID_FIELD_TEXT_INSET, "ID_FIELD_TEXT_INSET"},
    CommandIdName{ID_FIELD_AUTOCREATE, "ID_FIELD_AUTOCREATE"},
    CommandIdName{ID_FIELD_ENLARGE, "ID_FIELD_ENLARGE"},
    CommandIdName{ID_FIELD_SHRINK, "ID_FIELD_SHRINK"},
    CommandIdName{ID_FIELD_ALIGN_TOP, "ID_FIELD_ALIGN_TOP"},
    CommandIdName{ID_FIELD_ALIGN_BOTTOM, "ID_FIELD_ALIGN_BOTTOM"},
    CommandIdName{ID_FIELD_ALIGN_RIGHT, "ID_FIELD_ALIGN_RIGHT"},
    CommandIdName{ID_FIELD_ALIGN_LEFT, "ID_FIELD_ALIGN_LEFT"},
    CommandIdName{ID_FIELD_SAME_HEIGHT, "ID_FIELD_SAME_HEIGHT"},
    CommandIdName{ID_FIELD_SAME_WIDTH, "ID_FIELD_SAME_WIDTH"},
    CommandIdName{ID_FONT_GROW, "ID_FONT_GROW"},
    CommandIdName{ID_FONT_SHRINK, "ID_FONT_SHRINK"},
    CommandIdName{ID_FONT_AUTOFIT, "ID_FONT_AUTOFIT"},
    CommandIdName{ID_FIELD_MERGE, "ID_FIELD_MERGE"},
    CommandIdName{ID_FIELD_CLEAR_TEXT, "ID_FIELD_CLEAR_TEXT"},
    CommandIdName{ID_FIELD_FIX_ERRORS, "ID_FIELD_FIX_ERRORS"},
    CommandIdName{ID_RECORD_NEW, "ID_RECORD_NEW"},
    CommandIdName{ID_RECORD_DUPLICATE, "ID_RECORD_DUPLICATE"},
    CommandIdName{ID_RECORD_DELETE, "ID_RECORD_DELETE"},
    CommandIdName{ID_RECORD_FIRST, "ID_RECORD_FIRST"},
    CommandIdName{ID_RECORD_PREV, "ID_RECORD_PREV"},
    CommandIdName{ID_RECORD_NEXT, "ID_RECORD_NEXT"},
    CommandIdName{ID_RECORD_LAST, "ID_RECORD_LAST"},
    CommandIdName{ID_VIEW_TRANSPARENT, "ID_VIEW_TRANSPARENT"},
    CommandIdName{ID_VIEW_FIELD_ORDER, "ID_VIEW_FIELD_ORDER"},
    CommandIdName{ID_IMAGE_ROTATE_RIGHT, "ID_IMAGE_ROTATE_RIGHT"},
    CommandIdName{ID_IMAGE_ROTATE_LEFT, "ID_IMAGE_ROTATE_LEFT"},
    CommandIdName{ID_IMAGE_ROTATE_180, "ID_IMAGE_ROTATE_180"},
    CommandIdName{ID_IMAGE_DESKEW_AUTO, "ID_IMAGE_DESKEW_AUTO"},
    CommandIdName{ID_IMAGE_DESKEW_MANUAL, "ID_IMAGE_DESKEW_MANUAL"},
    CommandIdName{ID_VIEW_OPERATION_BAR, "ID_VIEW_OPERATION_BAR"},
    CommandIdName{ID_VIEW_FIELD_BAR, "ID_VIEW_FIELD_BAR"},
    CommandIdName{ID_VIEW_IMAGE_BAR, "ID_VIEW_IMAGE_BAR"},
    CommandIdName{ID_VIEW_RECORD_BAR, "ID_VIEW_RECORD_BAR"},
    CommandIdName{ID_VIEW_FORMAT_BAR, "ID_VIEW_FORMAT_BAR"},
    CommandIdName{ID_VIEW_ATTR_PANEL, "ID_VIEW_ATTR_PANEL"},
    CommandIdName{ID_VIEW_PRINTABLE_AREA, "ID_VIEW_PRINTABLE_AREA"},
    CommandIdName{ID_SETTINGS, "ID_SETTINGS"},
    CommandIdName{ID_SCANNER_SETUP, "ID_SCANNER_SETUP"},
    CommandIdName{ID_HELP_TOPICS, "ID_HELP_TOPICS"},
    CommandIdName{ID_VIEW_ZOOM_IN, "ID_VIEW_ZOOM_IN"},
    CommandIdName{ID_VIEW_ZOOM_OUT, "ID_VIEW_ZOOM_OUT"},
    CommandIdName{ID_VIEW_FIT_WINDOW2, "ID_VIEW_FIT_WINDOW2"},
    CommandIdName{ID_CANVAS_FIELD_EDIT, "ID_CANVAS_FIELD_EDIT"},
    CommandIdName{ID_VIEW_SAMPLE_TEXT, "ID_VIEW_SAMPLE_TEXT"},
    CommandIdName{ID_FIELD_SPLIT, "ID_FIELD_SPLIT"},
    CommandIdName{ID_CHECK_TOGGLE, "ID_CHECK_TOGGLE"},
    CommandIdName{ID_TOOL_ZOOM, "ID_TOOL_ZOOM"},
    CommandIdName{ID_TOOL_SCROLL, "ID_TOOL_SCROLL"},
    CommandIdName{ID_IMAGE_ROTATE_MENU, "ID_IMAGE_ROTATE_MENU"},
    CommandIdName{ID_IMAGE_ERASE, "ID_IMAGE_ERASE"},
    CommandIdName{ID_IMAGE_DENOISE, "ID_IMAGE_DENOISE"},
    CommandIdName{ID_UNDO_BUTTON, "ID_UNDO_BUTTON"},
    CommandIdName{ID_VIEW_SCALE, "ID_VIEW_SCALE"},
    CommandIdName{ID_VIEW_FIT_WINDOW, "ID_VIEW_FIT_WINDOW"},
    CommandIdName{ID_NEW_FROM_SCANNER, "ID_NEW_FROM_SCANNER"},
    CommandIdName{ID_NEW_FROM_FILE, "ID_NEW_FROM_FILE"},
    CommandIdName{ID_FORMAT_FONTNAME, "ID_FORMAT_FONTNAME"},
    CommandIdName{ID_FORMAT_FONTSIZE, "ID_FORMAT_FONTSIZE"},
    CommandIdName{ID_FORMAT_BOLD, "ID_FORMAT_BOLD"},
    CommandIdName{ID_FORMAT_ITALIC, "ID_FORMAT_ITALIC"},
    CommandIdName{ID_FORMAT_COLOR, "ID_FORMAT_COLOR"},
    CommandIdName{ID_FORMAT_FONT_GROW, "ID_FORMAT_FONT_GROW"},
    CommandIdName{ID_FORMAT_FONT_SHRINK, "ID_FORMAT_FONT_SHRINK"},
    CommandIdName{ID_FORMAT_FONT_AUTOFIT, "ID_FORMAT_FONT_AUTOFIT"},
    CommandIdName{ID_COLOR_BLACK, "ID_COLOR_BLACK"},
    CommandIdName{ID_COLOR_BROWN, "ID_COLOR_BROWN"},
    CommandIdName{ID_COLOR_GREEN, "ID_COLOR_GREEN"},
    CommandIdName{ID_COLOR_OLIVE, "ID_COLOR_OLIVE"},
    CommandIdName{ID_COLOR_NAVY, "ID_COLOR_NAVY"},
    CommandIdName{ID_COLOR_PURPLE, "ID_COLOR_PURPLE"},
    CommandIdName{ID_COLOR_TEAL, "ID_COLOR_TEAL"},
    CommandIdName{ID_COLOR_GRAY, "ID_COLOR_GRAY"},
    CommandIdName{ID_COLOR_SILVER, "ID_COLOR_SILVER"},
    CommandIdName{ID_COLOR_RED, "ID_COLOR_RED"},
    CommandIdName{ID_COLOR_LIME, "ID_COLOR_LIME"},
    CommandIdName{ID_COLOR_YELLOW, "ID_COLOR_YELLOW"},
    CommandIdName{ID_COLOR_BLUE, "ID_COLOR_BLUE"},
    CommandIdName{ID_COLOR_FUCHSIA, "ID_COLOR_FUCHSIA"},
    CommandIdName{ID_COLOR_AQUA, "ID_COLOR_AQUA"},
    CommandIdName{ID_COLOR_WHITE, "ID_COLOR_WHITE"},
    CommandIdName{ID_COLOR_OTHER, "ID_COLOR_OTHER"},
    CommandIdName{ID_RECORD_DELETE_ALL, "ID_RECORD_DELETE_ALL"},
    CommandIdName{ID_FILE_SAVE_DOCUMENT_AS, "ID_FILE_SAVE_DOCUMENT_AS"},
    CommandIdName{ID_PRINT_TEXT_ONLY, "ID_PRINT_TEXT_ONLY"},
    CommandIdName{ID_PRINT_WITH_IMAGE, "ID_PRINT_WITH_IMAGE"},
    CommandIdName{ID_VIEW_BUTTON_TEXT, "ID_VIEW_BUTTON_TEXT"},
    CommandIdName{ID_PRINT_SCALE, "ID_PRINT_SCALE"},
    CommandIdName{ID_FIELD_RESET_NAMES, "ID_FIELD_RESET_NAMES"},
    CommandIdName{ID_FILE_PRINT_TEST, "ID_FILE_PRINT_TEST"},
    CommandIdName{ID_AUTO_UPDATE, "ID_AUTO_UPDATE"},
    CommandIdName{ID_FILE_NEW, "ID_FILE_NEW"},
    CommandIdName{ID_FILE_OPEN, "ID_FILE_OPEN"},
    CommandIdName{ID_FILE_PRINT_SETUP, "ID_FILE_PRINT_SETUP"},
    CommandIdName{ID_FILE_PRINT, "ID_FILE_PRINT"},
    CommandIdName{ID_FILE_PRINT_DIRECT, "ID_FILE_PRINT_DIRECT"},
    CommandIdName{ID_FILE_PRINT_PREVIEW, "ID_FILE_PRINT_PREVIEW"},
    CommandIdName{ID_EDIT_CLEAR, "ID_EDIT_CLEAR"},
    CommandIdName{ID_EDIT_COPY, "ID_EDIT_COPY"},
    CommandIdName{ID_EDIT_CUT, "ID_EDIT_CUT"},
    CommandIdName{ID_EDIT_FIND, "ID_EDIT_FIND"},
    CommandIdName{ID_EDIT_PASTE, "ID_EDIT_PASTE"},
    CommandIdName{ID_EDIT_REPLACE, "ID_EDIT_REPLACE"},
    CommandIdName{ID_EDIT_UNDO, "ID_EDIT_UNDO"},
    CommandIdName{ID_APP_ABOUT, "ID_APP_ABOUT"},
    CommandIdName{ID_APP_EXIT, "ID_APP_EXIT"},
    CommandIdName{ID_VIEW_STATUS_BAR, "ID_VIEW_STATUS_BAR"},
};

// The name of an id, or an empty view when the id has none.
constexpr std::string_view CommandName(unsigned id)
{
    // A linear search, so it does not depend on the ascending order. The first match wins: if two
    // rows had the same id, the later name would not be found. For 57665 it passes the lower ids
    // and returns "ID_APP_EXIT".
    for (const auto &e : kCommandIdNames)
        if (e.id == id)
            return e.name;
    // Reached for a gap such as 32772, or for 0. The view has length 0 and a null data pointer, so
    // test it with empty() and do not hand data() to a function that expects a C string.
    return {};
}
