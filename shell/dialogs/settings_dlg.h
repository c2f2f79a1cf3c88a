#pragma once
// The environment settings dialog "環境設定": how images are shown when they
// are loaded (tab 画像) and what new fields start from (tab フィールド). The
// pages work on copies; the settings change only on OK. Several controls
// stay hidden (rotation, skew correction, automatic fields, dotted
// separators): the values behind them pass through unchanged.
#include "model/attr/field_attr_rec.h"
#include "model/settings/vorlan_settings.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

// Page "画像".
class CEnvImagePage : public QWidget {
public:
    explicit CEnvImagePage(QWidget *parent = nullptr);
    void LoadSettings(const EnvSettings &env);
    void SaveSettings(EnvSettings &env) const;

    QComboBox *m_cbScale = nullptr;
    QButtonGroup *m_grpRotation = nullptr; // hidden
    QButtonGroup *m_grpSkew = nullptr;     // hidden
    QCheckBox *m_chkAutoFields = nullptr;  // hidden
    QButtonGroup *m_grpDisplay = nullptr;  // 1161 grey scale, 1162 black and white

private:
    // What the settings held when loaded: a value no control can show is
    // written back as it was instead of as "nothing chosen".
    EnvSettings m_loaded;
};

// Page "フィールド".
class CEnvFieldPage : public QWidget {
public:
    explicit CEnvFieldPage(QWidget *parent = nullptr);
    void LoadSettings(const EnvSettings &env);
    void SaveSettings(EnvSettings &env) const;
    // Button 1156: edits a copy of m_defAttr in the field-defaults dialog.
    void OnDefaults();

    QButtonGroup *m_grpFontSize = nullptr;      // 1157 fitted, 1158 the default record's size
    QCheckBox *m_chkDottedSeparators = nullptr; // hidden
    QPushButton *m_btnDefaults = nullptr;
    FieldAttrRec m_defAttr; // the page's working copy of the default record

private:
    EnvSettings m_loaded;
};

class CEnvSettingsDlg : public QDialog {
public:
    // Edits a field record in the field-defaults dialog: true after OK (the
    // record then holds the user's choices), false after Cancel.
    using FieldDefaultsEditor = std::function<bool(QWidget *parent, FieldAttrRec &attr)>;
    // Set once by the program; without an editor the 設定... button is off.
    static void SetFieldDefaultsEditor(FieldDefaultsEditor editor);
    static const FieldDefaultsEditor &GetFieldDefaultsEditor();

    explicit CEnvSettingsDlg(CVorlanSettings &settings, QWidget *parent = nullptr);

    // IDOK after OK (the settings written), IDCANCEL otherwise.
    int DoModal();

    QTabWidget *m_tab = nullptr;
    CEnvImagePage *m_pageImage = nullptr;
    CEnvFieldPage *m_pageField = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;

private:
    void InitPages();
    void OnOK();

    CVorlanSettings &m_settings;
};
