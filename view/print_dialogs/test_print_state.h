#pragma once
// What the position-correction dialog tells the print path: that it is open
// (a print then is a test print of the current record), the offsets a test
// print uses, and the dialog to bring back to the front when it ends.
#include "platform/win_types.h"

class CPaperOffsetDlg;

extern BOOL g_bPaperOffsetDlgOpen;
extern POINT g_ptTestPrintOffset; // 0.1 mm
// The dialog that asked for the test print; null once it is gone.
extern CPaperOffsetDlg *g_pTestPrintDlg;
