/*
 * Keeps input-method settings in a map keyed by the window's address. Windows enter it through
 * AttachImeContext and leave it on their destroyed signal, while the setters and getters look the
 * window up again on each call. IsEditControl stands apart and uses none of this state.
 */
#include "platform/ime/ime.h"

#include <QObject>

#include <map>

namespace {

struct ImeContext {
    BOOL open = FALSE;
    DWORD conversion = IME_CMODE_ALPHANUMERIC;
    DWORD sentence = IME_SMODE_NONE;
};

// Built on first use. Map nodes do not move, so a pointer from ImmGetContext stays valid while
// other windows attach.
std::map<const QObject *, ImeContext> &Contexts() {
    static std::map<const QObject *, ImeContext> contexts;
    return contexts;
}

// The window's input context, or null when it has none.
ImeContext *ImmGetContext(const QObject *hwnd) {
    if (!hwnd)
        return nullptr;
    auto it = Contexts().find(hwnd);
    return it == Contexts().end() ? nullptr : &it->second;
}

} // namespace

void ImeSetOpenStatus(QObject *hwnd, BOOL open) {
    if (ImeContext *ctx = ImmGetContext(hwnd))
        ctx->open = open ? TRUE : FALSE;
}

void ImeGetOpenStatus(QObject *hwnd, BOOL &open) {
    if (ImeContext *ctx = ImmGetContext(hwnd))
        open = ctx->open;
}

void ImeSetConversionStatus(QObject *hwnd, DWORD conversion, DWORD sentence) {
    if (ImeContext *ctx = ImmGetContext(hwnd)) {
        ctx->conversion = conversion;
        ctx->sentence = sentence;
    }
}

void ImeGetConversionStatus(QObject *hwnd, DWORD &conversion, DWORD &sentence) {
    if (ImeContext *ctx = ImmGetContext(hwnd)) {
        conversion = ctx->conversion;
        sentence = ctx->sentence;
    }
}

bool IsEditControl(const QObject *window) {
    // By class name through the meta-object, so this layer needs no widget
    // library; inherits() also accepts derived classes.
    return window && (window->inherits("QLineEdit") || window->inherits("QTextEdit") ||
                      window->inherits("QPlainTextEdit"));
}

namespace platform {

void AttachImeContext(QObject *window) {
    // Returning here keeps the values already stored and avoids a second destroyed connection.
    if (!window || Contexts().count(window))
        return;
    Contexts().emplace(window, ImeContext{});
    // Without this, a later object at the same address would inherit the old settings. The pointer
    // serves only as a key, as the window is already being destroyed.
    QObject::connect(window, &QObject::destroyed, [window] { Contexts().erase(window); });
}

bool HasImeContext(const QObject *window) { return ImmGetContext(window) != nullptr; }

} // namespace platform
