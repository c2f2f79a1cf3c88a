#pragma once
// The import choices of the form view with the open reader and the values of
// the previewed row. The wizard edits the choices; the view opens the file,
// previews the first record and runs the import.
#include "model/import_file/import_file.h"

#include <memory>
#include <string>
#include <vector>

class CFieldAttrList;

constexpr size_t kImportStartFieldBytes = 32;

class CImportSettings {
public:
    CImportSettings() { Reset(); }
    virtual ~CImportSettings();
    CImportSettings(const CImportSettings &) = delete;
    CImportSettings &operator=(const CImportSettings &) = delete;

    // The defaults; the reader closed, the path and the values emptied.
    void Reset();
    int SetPath(const std::string &path);
    // Opens m_strPath for reading (FALSE with the message shown). A file in
    // UTF-8 that is not Shift-JIS is read through a Shift-JIS copy, so that
    // its multi-byte characters never swallow a delimiter or a line end.
    BOOL OpenFile();
    void CloseFile();
    BOOL Rewind();
    // The reader's ReadField with the chosen delimiter and qualifier.
    int ReadField(std::string &value);
    // m_values from the file's first record, one value per input-order
    // position (empty before startPos and for fields that take no input):
    // 0, or -1 after a read error (message shown).
    int ReadFirstRecord(int startPos, int posCount, const CFieldAttrList &list);

    char DelimiterChar() const { return DelimiterChar(m_nDelimiter); }
    static char DelimiterChar(int delimiter) { return delimiter == 0 ? '\t' : delimiter == 2 ? ' ' : ','; }

    int m_nStartPage = 0;
    std::string m_strPath;
    int m_nMethod = 0;     // 0 whole text from the current record, 1 one line per record
    int m_nDelimiter = 1;  // 0 tab, 1 comma, 2 space
    BOOL m_bFirstLine = 1; // the first line is data
    int m_nQualifier = 1;  // 0 none, 1 double quote
    int m_nStartKind = 0;  // 0 first input field, 1 field under the mouse, 2 chosen field
    int m_nStartField = 1; // field number of the chosen start field; -1 none
    char m_szStartField[kImportStartFieldBytes] = {};
    std::unique_ptr<CImportFile> m_pFile;
    std::vector<std::string> m_values; // previewed row by input-order position

private:
    void RemoveConvertedCopy();
    std::string m_strConvertedPath; // Shift-JIS copy of a UTF-8 file, removed on close
};
