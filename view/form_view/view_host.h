#pragma once
// What the form view asks of the windows and the program around it without
// knowing their classes: the splitter that holds it beside the attribute
// panel, the main frame, and the application (CViewHost). The view finds the
// windows among its ancestors; where none answers (a view on its own) the
// requests are dropped.
#include "model/settings/vorlan_settings.h"
#include "platform/win_types.h"

#include <QString>

#include <string>
#include <vector>

class CFieldAttrList;
class CImportSettings;
class QWidget;
namespace platform {
class MessageTarget;
}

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

// What the view shares with the program that holds it: the settings kept in
// the settings file, the start folders of the file dialogs, the print scale,
// the modified flags, and the import dialogs, which belong to the shell. The
// application object is the one host; where none is set (a view on its own)
// the view keeps to its defaults.
class CViewHost : public CVorlanSettings {
public:
    virtual ~CViewHost() = default;

    std::string m_szAppDir; // the program folder, with a trailing '/'
    int32_t m_nPrintScaleX = 100; // print scale, percent
    int32_t m_nPrintScaleY = 100;
    // Start folders of the file dialogs, without a trailing '/'.
    std::string m_szImageSaveDir;
    std::string m_szImageOpenDir;
    std::string m_szImportDir;
    std::string m_szDataDir;
    std::string m_szTemplateDir;
    BOOL m_bModified = 0;      // fields, attributes or records changed since the last save
    BOOL m_bImageModified = 0; // the form image changed since the last save

    virtual std::string WorkFolderPath() const = 0; // without a trailing '/'
    virtual void AddToRecentFileList(const QString &path) = 0;

    // The import wizard over the view's import settings (its start page is in
    // them); IDOK when the user finished it.
    virtual int RunImportWizard(CImportSettings &settings, const CFieldAttrList &list,
                                const std::vector<DWORD> &selection, QWidget *parent) = 0;
    // The small window beside the on-form import preview, shown; its buttons
    // tell owner UM_ENDIMPORTPREVIEW, and the owner destroys it.
    virtual QWidget *ShowImportPreview(platform::MessageTarget *owner, QWidget *parent) = 0;
};

// The host of the running program, or null.
CViewHost *GetViewHost();
void SetViewHost(CViewHost *host);
