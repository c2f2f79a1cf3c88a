#pragma once
// What the form view asks of the windows around it without knowing their
// classes: the splitter that holds it beside the attribute panel, and the
// main frame. The view finds them among its ancestors; where none answers
// (a view on its own) the requests are dropped.
class IAttrPaneHost {
public:
    virtual ~IAttrPaneHost() = default;
    // Hides the attribute pane; allowDrag unlocks the splitter, remember keeps
    // the pane's width for the next ShowAttrPane with restore.
    virtual void HideAttrPane(int allowDrag, int remember) = 0;
    virtual void ShowAttrPane(int allowDrag, int restore) = 0;
    // The view's first update has run.
    virtual void ViewPaneReady() = 0;
};

class IViewFrame {
public:
    virtual ~IViewFrame() = default;
    // The main window's Close item: enabled, or greyed while a modeless task runs.
    virtual void EnableCloseItem(bool enable) = 0;
};
