/*
 * Reads a file in blocks of kBlockSize and splits its bytes into fields of Shift-JIS text.
 * ReadField draws bytes through NextByte and PeekByte, which load the following block when the
 * current one is used up. The read position is m_nBlock and m_nPos together, and m_nValid tells
 * how much of the buffer came from the file. Open has to succeed before ReadField gives anything
 * but FIELD_ERROR. Open and Rewind show a message on failure, while ReadField only returns the
 * error.
 */
#include "model/import_file/import_file.h"

#include "platform/message_box.h"
#include "platform/sjis.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void ShowMessage(const char *utf8) { platform::AfxMessageBox(QString::fromUtf8(utf8), MB_OK | MB_ICONEXCLAMATION); }

constexpr char kMsgCannotOpen[] = "ファイルを開けません";
constexpr char kMsgNoMemory[] = "メモリが不足しているため、インポートを実行できません";
constexpr char kMsgAccessError[] = "ファイルアクセスでエラーが発生しました";

} // namespace

CImportFile::CImportFile() = default;

CImportFile::~CImportFile() { Close(); }

void CImportFile::Close() {
    if (m_hFile >= 0)
        ::close(m_hFile);
    m_hFile = -1;
    m_bOpen = FALSE;
    m_nPos = m_nBlock = m_nValid = 0;
    m_nSize = 0;
}

bool CImportFile::LoadBlock(int block) {
    m_nBlock = block;
    m_nPos = 0;
    m_nValid = 0;
    const off_t start = off_t(block) * kBlockSize;
    // Short reads are repeated until the block is full, so afterwards m_nValid below kBlockSize
    // means the file ended in this block. PeekByte relies on that.
    while (m_nValid < kBlockSize) {
        ssize_t n = ::pread(m_hFile, m_pBuffer.data() + m_nValid, size_t(kBlockSize - m_nValid), start + m_nValid);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break; // the end of the file is no error
        m_nValid += int(n);
    }
    return true;
}

BOOL CImportFile::Open(const std::string &path, UINT nOpenFlags) {
    Close();
    m_pBuffer.clear();
    m_pBuffer.shrink_to_fit();
    m_nOpenMode = nOpenFlags;

    int flags = O_CLOEXEC;
    const UINT access = nOpenFlags & 0x3;
    flags |= access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY;
    if (nOpenFlags & modeCreate)
        flags |= O_CREAT | O_TRUNC;
    m_hFile = ::open(path.c_str(), flags, 0666);
    struct stat st;
    // A directory can be opened for reading, so the file type is checked as well.
    if (m_hFile < 0 || ::fstat(m_hFile, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        ShowMessage(kMsgCannotOpen);
        return FALSE;
    }
    try {
        m_pBuffer.assign(kBlockSize, 0);
    } catch (const std::bad_alloc &) {
        Close();
        ShowMessage(kMsgNoMemory);
        return FALSE;
    }
    m_nSize = int64_t(st.st_size);
    m_bOpen = TRUE;
    if (access != modeWrite && !LoadBlock(0)) {
        Close();
        ShowMessage(kMsgCannotOpen);
        return FALSE;
    }
    return TRUE;
}

BOOL CImportFile::Rewind() {
    if (!m_bOpen) {
        m_nPos = m_nBlock = 0;
        return TRUE;
    }
    if (!LoadBlock(0)) {
        ShowMessage(kMsgAccessError);
        return FALSE;
    }
    return TRUE;
}

int CImportFile::PeekByte(uint8_t &b) {
    // The file size taken at open bounds the walk, even if the file grows.
    const int64_t absolute = int64_t(m_nBlock) * kBlockSize + m_nPos;
    if (absolute >= m_nSize)
        return 0;
    // At m_nPos == kBlockSize the position equals offset 0 of the next block, so loading that
    // block leaves the absolute position unchanged.
    if (m_nPos >= m_nValid) {
        if (m_nValid < kBlockSize)
            return 0; // the file was shorter than its size said
        if (!LoadBlock(m_nBlock + 1))
            return -1;
        if (m_nValid == 0)
            return 0;
    }
    b = m_pBuffer[size_t(m_nPos)];
    return 1;
}

int CImportFile::NextByte(uint8_t &b) {
    int r = PeekByte(b);
    if (r == 1)
        ++m_nPos;
    return r;
}

// At the end of the file, value keeps what was collected: a last field "ab" without a line end
// arrives with FIELD_END_FILE.
int CImportFile::ReadField(std::string &value, char delimiter, BOOL quoted) {
    value.clear();
    if (!m_bOpen)
        return FIELD_ERROR;
    const uint8_t delim = uint8_t(delimiter);
    bool inQuotes = false;
    bool quotePending = false; // a quote inside quotes: closes them or is doubled
    auto failed = [&] {
        value.clear();
        return FIELD_ERROR;
    };
    for (;;) {
        uint8_t b = 0;
        int r = NextByte(b);
        if (r < 0)
            return failed();
        if (r == 0)
            return FIELD_END_FILE;
        // Pairs are taken whole before any comparison, because a trail byte can equal an ASCII
        // character, such as 0x7C, the vertical bar.
        if (platform::IsSjisLead(b)) {
            uint8_t trail = 0;
            r = NextByte(trail);
            if (r < 0)
                return failed();
            if (r == 0)
                return FIELD_END_FILE; // a lead byte without its trail byte is dropped
            if (quotePending)
                inQuotes = quotePending = false;
            value += char(b);
            value += char(trail);
            continue;
        }
        if (inQuotes) {
            if (b == '"') {
                // The second of two quotes adds one quote and clears the pending state: "a""b"
                // gives a"b, while "a"b gives ab.
                if (quotePending)
                    value += '"';
                quotePending = !quotePending;
                continue;
            }
            if (!quotePending) {
                if (b != 0)
                    value += char(b);
                continue;
            }
            inQuotes = quotePending = false; // the quotes closed: the rest is read unquoted
        }
        if (b == delim)
            return FIELD_DELIMITER;
        if (b == '\r') {
            uint8_t next = 0;
            // Peeking may load the next block, so a CR LF split across two blocks still ends just
            // one record.
            r = PeekByte(next);
            if (r < 0)
                return failed();
            if (r == 1 && next == '\n')
                ++m_nPos;
            return FIELD_END_RECORD;
        }
        if (b == '\n')
            return FIELD_END_RECORD;
        // Only a quote before any text opens quoting; in a"b it is kept as an ordinary character.
        if (b == '"' && quoted && value.empty()) {
            inQuotes = true;
            continue;
        }
        if (b != 0)
            value += char(b);
    }
}
