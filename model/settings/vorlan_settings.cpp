/*
 * Puts the settings back to their defaults, one group at a time or all together through
 * SetDefaultSettings, which runs the group functions and resets the window placement itself.
 */
#include "model/settings/vorlan_settings.h"

#include "model/attr/default_field_attr.h"

#include <cstring>

void CVorlanSettings::SetDefaultImportSettings() {
    m_nImportMethod = 0;
    m_nImportDelimiter = 1;
    m_nImportQualifier = 1;
    m_nImportStartKind = 0;
    m_bImportFirstLine = 1;
    std::memset(m_szImportStartField, 0, sizeof m_szImportStartField);
}

void CVorlanSettings::SetDefaultFindSettings() {
    m_bFindMatchCase = 0;
    m_bFindCurField = 0;
    m_saFindHistory.clear();
    m_saReplaceHistory.clear();
}

void CVorlanSettings::SetDefaultImeSettings() {
    m_nImeOpen = 1;
    m_nImeConversion = -1;
}

void CVorlanSettings::SetDefaultSettings() {
    SetDefaultEnvSettings(m_env);
    MakeFactoryDefaultFieldAttr(m_defFieldAttr);
    SetDefaultImportSettings();
    SetDefaultFindSettings();
    SetDefaultImeSettings();
    // IsUsableWindowRect accepts this as "none saved", although the rectangle is empty.
    m_rcMainWnd = RECT{-1, -1, -1, -1};
    m_bMaximized = 0;
}
