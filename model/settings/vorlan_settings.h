#pragma once
// The settings that outlive a form and are kept in the settings file: the
// environment block, the record new fields start from, the main window's
// place, the last import choices, the find options and histories and the
// input-method state. The application object holds them as its own members.
#include "model/attr/field_attr_rec.h"
#include "model/settings/env_settings.h"

#include <string>
#include <vector>

constexpr size_t kImportStartFieldSize = 32;

struct CVorlanSettings {
    RECT m_rcMainWnd{-1, -1, -1, -1}; // normal-position rectangle; all -1 = none saved
    BOOL m_bMaximized = 0;
    EnvSettings m_env;
    FieldAttrRec m_defFieldAttr; // owns no buffers: its pointer members stay null

    int32_t m_nImportMethod = 0;    // 0 whole text from the current record on, 1 one line per record
    int32_t m_nImportDelimiter = 1; // 0 tab, 1 comma, 2 space
    int32_t m_nImportQualifier = 1; // 0 none, 1 double quote
    int32_t m_nImportStartKind = 0; // 0 first field, 1 field under the mouse, 2 chosen field
    BOOL m_bImportFirstLine = 1;    // the first line is data, not a header
    char m_szImportStartField[kImportStartFieldSize] = {};

    BOOL m_bFindMatchCase = 0;
    BOOL m_bFindCurField = 0;
    std::vector<std::string> m_saFindHistory;    // CP932, newest first
    std::vector<std::string> m_saReplaceHistory; // CP932, newest first

    int32_t m_nImeOpen = 1;
    int32_t m_nImeConversion = -1; // -1: not recorded, not restored
    int32_t m_nImeSentence = 0;

    // Factory defaults of everything above; members without a factory value
    // (the input-method sentence mode, parts of the bar states) keep what
    // they hold.
    void SetDefaultSettings();
    void SetDefaultImportSettings();
    void SetDefaultFindSettings();
    void SetDefaultImeSettings();

    RECT GetMainWndRect() const { return m_rcMainWnd; }
    void SetMainWndRect(const RECT &rc) { m_rcMainWnd = rc; }
};
