#pragma once
// The import choices of the form view with the open reader and the values of
// the previewed row. The wizard and the import run fill in the rest.
#include "shell/import_file.h"

#include <memory>
#include <string>
#include <vector>

constexpr size_t kImportStartFieldBytes = 32;

class CImportSettings {
public:
    CImportSettings() { Reset(); }
    virtual ~CImportSettings() = default;
    CImportSettings(const CImportSettings &) = delete;
    CImportSettings &operator=(const CImportSettings &) = delete;

    // The defaults; the reader closed, the path and the values emptied.
    void Reset();

    int m_nStartPage = 0;
    std::string m_strPath;
    int m_nMethod = 0;     // 0 whole text from the current record, 1 one line per record
    int m_nDelimiter = 1;  // 0 tab, 1 comma, 2 space
    BOOL m_bFirstLine = 1; // the first line is data
    int m_nQualifier = 1;  // 0 none, 1 double quote
    int m_nStartKind = 0;  // 0 first input field, 1 field under the mouse, 2 chosen field
    int m_nStartField = 1;
    char m_szStartField[kImportStartFieldBytes] = {};
    std::unique_ptr<CImportFile> m_pFile;
    std::vector<std::string> m_values; // previewed row by input-order position
};
