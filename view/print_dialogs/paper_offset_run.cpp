/*
 * Reads the view's correction into a local pair, runs the dialog on it modally and sends back
 * either the chosen pair or the old one. The test-print command travels from the dialog through a
 * local relay into the caller's function. Both pairs are handed to the view by address and live
 * only until this function returns.
 */
#include "view/print_dialogs/paper_offset_run.h"

#include "platform/messages.h"
#include "platform/window_layer/modal_dialog.h"
#include "view/print_dialogs/paper_offset_dlg.h"

namespace {

// Passes the dialog's WM_COMMAND on to a command entry.
class CommandRelay : public platform::MessageTarget {
  public:
    explicit CommandRelay(std::function<void(unsigned)> commands) : m_commands(std::move(commands)) {}
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM) override {
        // The low 16 bits of wParam are the command id. With an empty function the command is
        // dropped.
        if (msg == WM_COMMAND && m_commands)
            m_commands(unsigned(wParam & 0xFFFF));
        return 0;
    }

  private:
    std::function<void(unsigned)> m_commands;
};

} // namespace

bool RunPaperOffsetDialog(QWidget *parent, platform::MessageTarget *view,
                          std::function<void(unsigned)> commands) {
    int old[2] = {0, 0};
    platform::SendMessage(view, UM_GETPAPEROFFSET, 0, platform::ToLParam(old));
    // Declared before the dialog, so it outlives the m_pOwner pointer the dialog holds.
    CommandRelay relay(std::move(commands));
    bool ok = false;
    int chosen[2] = {old[0], old[1]};
    {
        CPaperOffsetDlg dlg(parent);
        dlg.m_nOffsetX = old[0];
        dlg.m_nOffsetY = old[1];
        dlg.m_pOwner = &relay;
        ok = platform::RunModalDialog(dlg) == QDialog::Accepted;
        chosen[0] = dlg.m_nOffsetX;
        chosen[1] = dlg.m_nOffsetY;
    }
    if (ok) {
        platform::SendMessage(view, UM_SETPAPEROFFSET, 1, platform::ToLParam(chosen));
    } else {
        // The old pair goes back first, so the reload already works with it.
        platform::SendMessage(view, UM_SETPAPEROFFSET, 0, platform::ToLParam(old));
        platform::SendMessage(view, UM_RELOADDISPLAY);
    }
    return ok;
}
