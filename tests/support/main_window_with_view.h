#pragma once
// The program's own main window around a real form view, made as the
// program makes it, for tests that drive both through real events.
#include "shell/frame/main_frame.h"
#include "view/form_view/vorlan_view.h"

#include <memory>

namespace testsupport {

// The main window of `app`, its view first updated; `view` is set to the
// view inside it (owned by the window).
inline std::unique_ptr<CMainFrame> MakeMainWindowWithView(CVorlanApp &app, CVorlanView *&view) {
    std::unique_ptr<CMainFrame> frame(static_cast<CMainFrame *>(CreateMainFrame(app, [&view](QWidget *parent) {
        view = new CVorlanView(parent);
        return FormViewParts{view, view, view};
    })));
    view->OnInitialUpdate();
    return frame;
}

} // namespace testsupport
