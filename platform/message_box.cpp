/*
 * Routes each message box down the first path that applies: a fixed declining answer once
 * questions have ended, a queue while a deferral is active, the installed presenter, or stderr.
 * Deferral objects share one depth counter and one queue. When the last lets go, the held boxes
 * take the same route again.
 */
#include "platform/message_box.h"

#include <cstdio>

namespace platform {

namespace {
MessageBoxPresenter g_presenter;
int g_deferDepth = 0;
std::vector<MessageBoxRequest> g_deferred;
} // namespace

void SetMessageBoxPresenter(MessageBoxPresenter presenter) { g_presenter = std::move(presenter); }
MessageBoxPresenter CurrentMessageBoxPresenter() { return g_presenter; }

QString ProductName() { return QStringLiteral("ルミナリス"); }

int DefaultAnswer(UINT type) {
    int which = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    // Rows follow the numeric order of the button types, and short rows repeat their last button
    // so column 2 is valid. MB_YESNO with MB_DEFBUTTON2 reads row 4, column 1: IDNO.
    static const int answers[][3] = {
        {IDOK, IDOK, IDOK},          {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},     {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind > MB_RETRYCANCEL)
        kind = MB_OK;
    return answers[kind][which];
}

namespace {
bool g_questionsEnded = false;
} // namespace

void EndQuestions(bool ended) { g_questionsEnded = ended; }
bool QuestionsEnded() { return g_questionsEnded; }

int HoldingBackAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

int MessageBox(const QString &text, const QString &caption, UINT type) {
    if (g_questionsEnded)
        return HoldingBackAnswer(type);
    MessageBoxRequest req{text, caption, type};
    if (g_deferDepth > 0) {
        // The caller continues with the default answer; whatever is picked later is discarded.
        g_deferred.push_back(req);
        return DefaultAnswer(type);
    }
    if (g_presenter)
        return g_presenter(req);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return DefaultAnswer(type);
}

int AfxMessageBox(const QString &text, UINT type) { return MessageBox(text, QString(), type); }

DeferMessageBoxes::DeferMessageBoxes() { ++g_deferDepth; }

DeferMessageBoxes::~DeferMessageBoxes() { release(); }

void DeferMessageBoxes::release() {
    // An early call followed by the destructor lowers the depth just once.
    if (!m_active)
        return;
    m_active = false;
    if (--g_deferDepth > 0)
        return;
    std::vector<MessageBoxRequest> held;
    // Emptied first, so a box deferred while these are shown cannot change the vector being
    // walked.
    held.swap(g_deferred);
    for (const auto &r : held)
        MessageBox(r.text, r.caption, r.type);
}

} // namespace platform
