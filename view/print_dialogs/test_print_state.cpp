/*
 * Keeps the test-print state, which starts closed, unshifted and without a dialog.
 */
#include "view/print_dialogs/test_print_state.h"

BOOL g_bPaperOffsetDlgOpen = 0;
POINT g_ptTestPrintOffset;
CPaperOffsetDlg *g_pTestPrintDlg = nullptr;
