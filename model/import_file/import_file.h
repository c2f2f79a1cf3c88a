#pragma once
// The reader of CSV and text files for the import: walks the file in blocks
// of 32768 bytes and returns one field at a time. Text is Shift-JIS: a lead
// byte is always taken together with the byte after it, so a trail byte is
// never mistaken for a delimiter, a quote or a line end. A record ends at
// CR LF, LF or CR alike; with quotes honoured, a field that begins with a
// double quote runs to the closing quote and "" inside stands for one quote.
#include "platform/win_types.h"

#include <cstdint>
#include <string>
#include <vector>

class CImportFile {
public:
    // Open flags (the values of the framework's file class).
    static constexpr UINT modeRead = 0x0000;
    static constexpr UINT modeWrite = 0x0001;
    static constexpr UINT modeReadWrite = 0x0002;
    static constexpr UINT modeCreate = 0x1000;
    static constexpr UINT typeBinary = 0x8000;

    static constexpr int kBlockSize = 32768;

    // ReadField results.
    static constexpr int FIELD_DELIMITER = 0;  // more fields follow in the record
    static constexpr int FIELD_END_RECORD = 1; // the record ended (CR LF, LF or CR)
    static constexpr int FIELD_END_FILE = 2;   // the last field of the file (possibly empty)
    static constexpr int FIELD_ERROR = -1;     // a read error; the value is empty

    CImportFile();
    virtual ~CImportFile();
    CImportFile(const CImportFile &) = delete;
    CImportFile &operator=(const CImportFile &) = delete;

    // Closes an open file, opens path and reads the first block (unless the
    // mode is write-only). Failures show their message and return FALSE.
    BOOL Open(const std::string &path, UINT nOpenFlags);
    // Back to the start of the file; FALSE (with a message) on a read error.
    BOOL Rewind();
    // Reads the next field into value (emptied first); one of FIELD_*.
    int ReadField(std::string &value, char delimiter, BOOL quoted);
    void Close();

    BOOL IsOpen() const { return m_bOpen; }
    int64_t GetLength() const { return m_nSize; }

private:
    // The next byte: 1 with the byte, 0 at the end of the file, -1 on a read
    // error. NextByte consumes it, PeekByte does not.
    int PeekByte(uint8_t &b);
    int NextByte(uint8_t &b);
    bool LoadBlock(int block);

    std::vector<uint8_t> m_pBuffer; // the block buffer, kBlockSize bytes
    int m_nPos = 0;                 // read position inside the block
    int m_nBlock = 0;               // the block in the buffer
    int m_nValid = 0;               // bytes of the block that were read
    BOOL m_bOpen = FALSE;
    int64_t m_nSize = 0; // file length, taken when opened
    UINT m_nOpenMode = 0;
    int m_hFile = -1;
};
