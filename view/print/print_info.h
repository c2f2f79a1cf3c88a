#pragma once
// The print information a print or preview job hands to each page: which
// page is being drawn (pages are records counted from 1) and whether the
// job is a preview.
struct CPrintInfo {
    int m_nCurPage = 1;
    bool m_bPreview = false;
    int m_nMinPage = 1;
    int m_nMaxPage = 1;
};
