#pragma once
// Input-method state of windows, and the edit-control test.
//
// The desktop's input methods cannot be read or set from Qt on Linux, so this
// layer keeps the values the program sets for each window that has an input
// context, and hands them back when asked. A window gets a context with
// AttachImeContext (the main frame attaches one to the main window); for a
// window without one the setters change nothing and the getters leave their
// out-arguments as the caller set them. None of the functions reports failure.
#include "platform/win_types.h"

class QObject;

// Conversion modes (ImeSetConversionStatus / ImeGetConversionStatus).
constexpr DWORD IME_CMODE_ALPHANUMERIC = 0x0000;
constexpr DWORD IME_CMODE_NATIVE = 0x0001;
constexpr DWORD IME_CMODE_KATAKANA = 0x0002;
constexpr DWORD IME_CMODE_FULLSHAPE = 0x0008;
constexpr DWORD IME_CMODE_ROMAN = 0x0010;
// Sentence modes.
constexpr DWORD IME_SMODE_NONE = 0x0000;
constexpr DWORD IME_SMODE_PLAURALCLAUSE = 0x0001;
constexpr DWORD IME_SMODE_SINGLECONVERT = 0x0002;
constexpr DWORD IME_SMODE_AUTOMATIC = 0x0004;
constexpr DWORD IME_SMODE_PHRASEPREDICT = 0x0008;

void ImeSetOpenStatus(QObject *hwnd, BOOL open);
void ImeGetOpenStatus(QObject *hwnd, BOOL &open);
void ImeSetConversionStatus(QObject *hwnd, DWORD conversion, DWORD sentence);
void ImeGetConversionStatus(QObject *hwnd, DWORD &conversion, DWORD &sentence);

// True when window is not null and is a text edit widget (a line edit or a
// plain or rich text edit, or a class derived from one).
bool IsEditControl(const QObject *window);

namespace platform {
// Gives window an input context (closed, alphanumeric, no sentence mode);
// it lives as long as the window. Attaching twice keeps the first.
void AttachImeContext(QObject *window);
bool HasImeContext(const QObject *window);
} // namespace platform
