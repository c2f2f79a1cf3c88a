// The import dialogs the form view asks its host for: they are the shell's
// windows, so the view reaches them only through CViewHost.
#include "shell/app/vorlan_app.h"

#include "shell/import/import_preview_dlg.h"
#include "shell/import/import_wizard.h"

int CVorlanApp::RunImportWizard(CImportSettings &settings, const CFieldAttrList &list,
                                const std::vector<DWORD> &selection, QWidget *parent) {
    CImportWizardDlg wizard(settings, list, selection, parent);
    return wizard.DoModal();
}

QWidget *CVorlanApp::ShowImportPreview(platform::MessageTarget *owner, QWidget *parent) {
    auto *dlg = new CImportPreviewDlg(parent);
    dlg->m_pOwner = owner;
    dlg->show();
    return dlg;
}
