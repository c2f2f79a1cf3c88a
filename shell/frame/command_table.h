#pragma once
// The one table of the program's commands: each id with its menu text, keys,
// toolbar, who runs it, how its menu state is found and its prompt. Menus,
// accelerators, toolbars and status-bar prompts are all made from it.
#include "view/commands/command_ids.h"
#include "view/commands/command_state.h"

#include <array>
#include <span>
#include <string_view>

enum class Toolbar { None, Main, Field, Image, Record, Format };

// Who runs a command once routing has found its entry.
enum class RunBy {
    Dispatcher,          // forwarded to the view's ExecuteCommand
    Frame,               // a handler of the frame
    FrameThenDispatcher, // a frame entry that only passes the id on
    ViewMap,             // the view's own entries (OnViewCommand)
    Application,         // the application object
    Framework,           // the window's own mechanics (status bar toggle)
    Nothing,             // reaches no handler
};

enum class StateKind {
    None,           // no update rule: enabled
    View,           // the view's rule; disabled without a view
    Frame,          // a frame rule
    FrameCheckView, // enabled by the view's rule, checked by a frame setting
    Framework,      // the status bar's own check
};

struct CommandState;

struct CommandDef {
    unsigned id;
    std::string_view name;
    std::string_view menuText; // UTF-8, with its "&" mnemonic and "\t" key text; empty: no menu text
    std::string_view keys;     // accelerators, ';'-separated, Qt portable text
    bool keysOnlyIn128;        // the keys exist in accelerator table 128 only
    Toolbar toolbar;
    RunBy runBy;
    StateKind stateKind;
    ViewStateRule viewRule;  // for View and FrameCheckView
    std::string_view prompt; // status text, then "\n" and the tool tip
};

// Every command, in id order.
std::span<const CommandDef> CommandTable();
// The entry of an id, or null.
const CommandDef *FindCommand(unsigned id);

// The prompt's halves.
std::string_view StatusTextOf(const CommandDef &def);
std::string_view ToolTipOf(const CommandDef &def);

// The menu resources built from the table.
enum class MenuResource { Menu128 = 128, Menu163 = 163 };

struct MenuNode {
    enum Kind { Item, Separator, Popup } kind;
    unsigned id;                        // Item
    std::string_view text;              // Popup
    std::span<const MenuNode> children; // Popup
};

// The top-level popups of a menu resource, in order.
std::span<const MenuNode> MenuLayout(MenuResource menu);

// The buttons of a toolbar in order: a command id, or 0 for a separator.
std::span<const unsigned> ToolbarButtons(Toolbar bar);
