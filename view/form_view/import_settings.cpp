#include "view/form_view/import_settings.h"

#include <cstring>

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
}
