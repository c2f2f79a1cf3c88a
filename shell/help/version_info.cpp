/*
 * Turns values compiled into the program into a resource record and answers string queries from
 * it. Load stores each string under its full key, and QueryString builds its key through the same
 * StringKey, so both sides match. Until a load succeeds, queries return an empty string.
 */
#include "shell/help/version_info.h"

#include <cstdio>

VersionResource ProgramVersionResource() {
    VersionResource r;
    r.translation = 0x041103A4; // Japanese, code page 932
    r.strings = {{"FileVersion", LUMINARIS_VERSION}, {"ProductName", "ルミナリス"}};
    // Without a tag the entry is left out, and ProgramBuildTag then returns an empty string.
    if (LUMINARIS_BUILD_TAG[0] != '\0')
        r.strings.emplace_back("SpecialBuild", LUMINARIS_BUILD_TAG);
    return r;
}

bool CVersionInfo::Load(const std::string &) { return Load(ProgramVersionResource()); }

bool CVersionInfo::Load(const VersionResource &resource) {
    // Clearing first means a refused resource leaves nothing of the earlier one behind.
    Free();
    if (resource.translation == 0)
        return false;
    m_dwTranslation = resource.translation;
    for (const auto &[name, value] : resource.strings)
        m_values[StringKey(m_dwTranslation, name)] = value;
    m_bLoaded = true;
    return true;
}

std::string CVersionInfo::StringKey(uint32_t translation, const std::string &name) {
    char hex[9];
    // Eight padded lower-case digits and the terminator fill the nine bytes: 0x041103A4 gives
    // "041103a4".
    std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(translation));
    return std::string("\\StringFileInfo\\") + hex + "\\" + name;
}

std::string CVersionInfo::QueryString(const std::string &name, uint32_t translation) const {
    if (!m_bLoaded)
        return {};
    const auto it = m_values.find(StringKey(translation ? translation : m_dwTranslation, name));
    return it == m_values.end() ? std::string() : it->second;
}

void CVersionInfo::Free() {
    m_values.clear();
    m_bLoaded = false;
    m_dwTranslation = 0;
}

std::string ProgramBuildTag() {
    CVersionInfo info;
    return info.Load(std::string()) ? info.QueryString("SpecialBuild") : std::string();
}
