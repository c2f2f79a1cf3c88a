/*
 * Opens the chosen text file and cuts it into fields for the preview and the import. OpenFile
 * examines the file's bytes and, where they need converting, writes a Shift-JIS temporary copy for
 * the reader to open instead. ReadFirstRecord then rewinds that reader and fills m_values through
 * ReadField, which passes on the chosen delimiter and qualifier. Reading therefore needs an
 * OpenFile first; CloseFile and Reset drop the reader, the values and the copy.
 */
#include "view/form_view/import_settings.h"

#include "model/attr/field_attr_list.h"
#include "model/import_file/import_encoding.h"
#include "platform/message_box.h"
#include "platform/temp_files.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

const QString kReadError = QStringLiteral("インポートファイルの読み込みでエラーが発生しました");

} // namespace

CImportSettings::~CImportSettings() { RemoveConvertedCopy(); }

void CImportSettings::Reset() {
    m_strPath.clear();
    m_nMethod = 0;
    m_nDelimiter = 1;
    m_bFirstLine = 1;
    m_nQualifier = 1;
    m_nStartKind = 0;
    m_nStartField = 1;
    std::memset(m_szStartField, 0, sizeof m_szStartField);
    m_pFile.reset();
    m_values.clear();
    RemoveConvertedCopy();
}

int CImportSettings::SetPath(const std::string &path) {
    m_strPath = path;
    return 1;
}

BOOL CImportSettings::OpenFile() {
    m_values.clear();
    if (!m_pFile)
        m_pFile = std::make_unique<CImportFile>();
    if (m_strPath.empty()) {
        platform::AfxMessageBox(QStringLiteral("ファイルが選択されていません"), MB_OK);
        return FALSE;
    }
    // A copy left by an earlier OpenFile goes first: its path is overwritten below, and nothing
    // could delete it afterwards.
    RemoveConvertedCopy();
    std::string readPath = m_strPath;
    {
        std::ifstream in(m_strPath, std::ios::binary);
        if (in) {
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            ImportEncoding enc = DecideImportEncoding(bytes);
            if (enc.kind == ImportEncoding::kUnconvertible) {
                platform::AfxMessageBox(
                    QStringLiteral("%1行目にShift-JISで表せない文字があるため、インポートできません").arg(enc.line),
                    MB_OK);
                return FALSE;
            }
            if (enc.kind == ImportEncoding::kConverted) {
                m_strConvertedPath = platform::CreateTempFile(platform::TempFolder(), "vlf");
                std::ofstream out(m_strConvertedPath, std::ios::binary | std::ios::trunc);
                // The path is already in the member, so the failure branch can delete a
                // half-written copy. The flush brings out a write error, such as a full disk, here
                // instead of as a shortened import.
                if (m_strConvertedPath.empty() || !out.write(enc.sjis.data(), std::streamsize(enc.sjis.size())) ||
                    !out.flush()) {
                    RemoveConvertedCopy();
                    platform::AfxMessageBox(QStringLiteral("ファイルを開けません"), MB_OK);
                    return FALSE;
                }
                readPath = m_strConvertedPath;
            }
        }
        // A file that cannot be read here is left to the reader, which
        // reports why.
    }
    // Only the reader gets the copy's path; m_strPath still names the user's file.
    return m_pFile->Open(readPath, CImportFile::modeRead | CImportFile::typeBinary);
}

void CImportSettings::CloseFile() {
    m_pFile.reset();
    m_values.clear();
    RemoveConvertedCopy();
}

void CImportSettings::RemoveConvertedCopy() {
    if (!m_strConvertedPath.empty())
        platform::RemoveFile(m_strConvertedPath);
    m_strConvertedPath.clear();
}

BOOL CImportSettings::Rewind() { return m_pFile ? m_pFile->Rewind() : FALSE; }

int CImportSettings::ReadField(std::string &value) {
    // Without an open reader the answer is an error with an empty value, so no stale text stays
    // with the caller.
    if (!m_pFile) {
        value.clear();
        return CImportFile::FIELD_ERROR;
    }
    return m_pFile->ReadField(value, DelimiterChar(), m_nQualifier != 0);
}

int CImportSettings::ReadFirstRecord(int startPos, int posCount, const CFieldAttrList &list) {
    m_values.clear();
    if (!Rewind())
        return -1; // the reader has said why
    // Positions before the start field get empty values to keep m_values indexed by input
    // position: with startPos 2 and posCount 5, entries 0 and 1 are empty and reading fills from
    // 2.
    for (int p = 0; p < startPos && p < posCount; ++p)
        m_values.emplace_back();
    std::string value;
    int result = CImportFile::FIELD_DELIMITER;
    if (!m_bFirstLine) {
        do
            result = ReadField(value);
        while (result == CImportFile::FIELD_DELIMITER);
        if (result == CImportFile::FIELD_ERROR) {
            m_values.clear();
            platform::AfxMessageBox(kReadError, MB_OK);
            return -1;
        }
        // A file with nothing after its heading line is no error; only the leading empty values
        // remain.
        if (result == CImportFile::FIELD_END_FILE)
            return 0;
        // The heading ended with FIELD_END_RECORD, which would stop the loop below at once when
        // m_nMethod is 1.
        result = CImportFile::FIELD_DELIMITER;
    }
    for (int p = std::max(startPos, 0); p < posCount; ++p) {
        // Tested before the next read, so the field that came with the end mark is kept. With
        // method 1, start 0 and a line "a,b" over four input fields, the third round stops and
        // m_values holds two entries. Method 0 reads on across line ends.
        if (result == CImportFile::FIELD_END_FILE || (m_nMethod == 1 && result == CImportFile::FIELD_END_RECORD))
            break;
        const FieldAttrRec *rec = list.FindField(list.GetOrderField(p));
        // A position that takes no input uses up no field of the file, so the next input field
        // gets the next value.
        if (!rec || !IsInputField(*rec)) {
            m_values.emplace_back();
            continue;
        }
        result = ReadField(value);
        if (result == CImportFile::FIELD_ERROR) {
            m_values.clear();
            platform::AfxMessageBox(kReadError, MB_OK);
            return -1;
        }
        m_values.push_back(value);
    }
    return 0;
}
