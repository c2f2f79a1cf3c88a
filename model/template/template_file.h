#pragma once
// The field-definition file (".vlt"): a template's header, reference
// rectangles, fields and item lists, little-endian, in the layout of the
// 32-bit original. The versions "3.00", "4.00", "4.01", "4.02" and "4.03"
// are read, any other version string is refused as a damaged file; "4.03"
// is written. Errors are shown in message boxes and returned as codes.
#include "model/template/template_access.h"
#include "platform/atomic_file.h"
#include "platform/byte_io.h"
#include "platform/formdef/formdef.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int16_t TMPL_OK = 1;
constexpr int16_t TMPL_ERR_CREATE_FLD = -201; // create_fld failed
constexpr int16_t TMPL_ERR_CREATE = -212;     // the file cannot be created
constexpr int16_t TMPL_ERR_WRITE = -213;      // a write failed
constexpr int16_t TMPL_ERR_OPEN = -214;       // the file cannot be opened
constexpr int16_t TMPL_ERR_READ = -215;       // a read failed, or the file is damaged
constexpr int16_t TMPL_ERR_NO_FIELDS = -216;  // the file holds no fields
constexpr int16_t TMPL_ERR_REF_MEMORY = -217; // no memory for the reference rectangles

constexpr size_t TMPL_HEADER_SIZE = 354;
// The version string a file is judged by: its first bytes.
constexpr size_t TMPL_VERSION_PROBE = 10;
// No real template comes near this; a larger file is refused as damaged
// rather than loaded whole.
constexpr size_t TMPL_MAX_FILE_SIZE = size_t(64) << 20;

// Writes the template as version "4.03" through an atomic replace: on any
// failure the file that was there stays as it was. A template without
// fields writes nothing and returns TMPL_OK. Fields of kind 3 and 4 get the
// first int16 of their attribute block cleared, as the file stores them.
// Each field stores exactly as many cell rectangles as a reader takes from
// it (see TmplCellRectCount), whatever the length of its cell ring.
int16_t WriteTmplFile(CTmpl &tmpl, const std::string &path);

// Takes the version from the file's first 10 bytes and reads it.
int16_t OpenTmplFile(CTmpl &tmpl, const std::string &path);

// Reads the file with the layout of the given version. What the template
// held before is freed first. On a failure the fields read so far stay in
// the template (the caller clears it); on success its version is "4.03".
int16_t ReadTmplFile(CTmpl &tmpl, const std::string &path, const char *version);

// OpenTmplFile, and on success dpi = the template's nDpi.
int16_t ReadTmplFileWithDpi(CTmpl &tmpl, const std::string &path, int16_t &dpi);

// The number of cell rectangles a field's record carries: nCells of them
// with the digit-box flag (one for kind 4, which reads with nCells 1), plus
// one with the extra-rectangle flag.
int TmplCellRectCount(const CField &field);

// --- pieces of the format, used by the reader and writer ---

// One guarded write: false after "帳票定義データが書けません!!".
bool WriteTmplData(platform::AtomicFile &file, const platform::ByteWriter &bytes);
// One guarded read: true when the next n bytes are there; false after
// "帳票定義データが読めません!!" (the reader then stays failed).
bool ReadTmplData(platform::ByteReader &in, size_t n);

// int16 length, then the bytes without terminator (length 0 for none).
void WriteCountedString(platform::ByteWriter &out, const char *text);
// A length of 0 or less gives null; otherwise a zeroed CallocDataCheck
// buffer of length + 1. False when the bytes are missing (after the read
// message) or memory is short.
bool ReadCountedString(platform::ByteReader &in, char *&text);
