#pragma once
// The program's version information: the version and the build tag compiled
// into the program, read as a version resource with one translation
// (Japanese, code page 932) and string values under
// "\StringFileInfo\041103a4\<name>".
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What a version resource holds.
struct VersionResource {
    uint32_t translation = 0; // language high 16 bits, code page low 16 bits
    std::vector<std::pair<std::string, std::string>> strings;
};

// The program's own: "FileVersion", "ProductName", "SpecialBuild" (the build
// tag; absent in a build without one).
VersionResource ProgramVersionResource();

class CVersionInfo {
public:
    CVersionInfo() = default;
    ~CVersionInfo() { Free(); }

    // The program's own version information (the path names the program;
    // there is no other file's resource to read). FALSE without one.
    bool Load(const std::string &path);
    // A given resource (tests, other builds).
    bool Load(const VersionResource &resource);

    // The value under "\StringFileInfo\%08lx\<name>" for the translation (0:
    // the default one); empty when there is none or nothing is loaded.
    std::string QueryString(const std::string &name, uint32_t translation = 0) const;

    static std::string StringKey(uint32_t translation, const std::string &name);

    uint32_t m_dwTranslation = 0;

private:
    void Free();
    bool m_bLoaded = false;
    std::map<std::string, std::string> m_values; // by full key
};

// The build tag of the program, "" when the build has none.
std::string ProgramBuildTag();
