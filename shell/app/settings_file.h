#pragma once
// The settings file "vlf_bsc_env.vle": magic "MFLV", version 259 written,
// 256 to 259 read. A file is parsed into a copy and taken over only when all
// of it was good, so a damaged file never leaves half-read settings behind.
#include "model/settings/vorlan_settings.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr char kSettingsFileName[] = "vlf_bsc_env.vle";
constexpr int32_t kSettingsVersion = 259;
// Fixed part of a version-259 file; each history adds its entries to it.
constexpr size_t kSettingsFixedSize = 8 + kEnvSettingsSize + kFieldAttrRecSize + 16 + 4 + 52 + 8 + 4 + 4 + 12;

enum class SettingsParseResult {
    Ok,
    TooShort, // fewer than the 8 bytes of magic and version
    Damaged,  // wrong magic, a part cut short, a bad history entry, a value out of range
};

// Reads a file image into `settings`. The members the file does not hold
// (by its version) get their defaults; the rest keep their values until
// the whole image has been checked, and stay untouched on any failure.
SettingsParseResult ParseSettings(const std::vector<uint8_t> &bytes, CVorlanSettings &settings);

// The version-259 file image.
std::vector<uint8_t> SerializeSettings(const CVorlanSettings &settings);

// Reads the file at `path` into `settings`: the defaults and no message when
// there is none, the defaults and the matching message when it cannot be
// read or is damaged.
void LoadSettingsFile(const std::string &path, CVorlanSettings &settings);

// Writes the file atomically; on failure shows the message and keeps the old
// file. True when the new file is in place.
bool SaveSettingsFile(const std::string &path, const CVorlanSettings &settings);

// The messages, as shown.
extern const char *const kMsgSettingsUnreadable;
extern const char *const kMsgSettingsBroken;
extern const char *const kMsgSettingsOutdated;
extern const char *const kMsgSettingsCannotCreate;
extern const char *const kMsgSettingsCannotSave;
