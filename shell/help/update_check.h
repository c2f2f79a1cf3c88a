#pragma once
// The update command: asks the update server named in the settings whether
// a newer build exists and tells the user which build and where to get it.
// Nothing is downloaded to be run or installed: packages come from the
// system's package manager.
#include "platform/win_types.h"

#include <functional>
#include <optional>
#include <string>

extern const char *const kMsgUpdateConfirm;
extern const char *const kMsgNoUpdateServer;
extern const char *const kMsgUpdateFailed;
extern const char *const kMsgUpdateNoNetwork;
extern const char *const kMsgUpToDate;    // %s: the build
extern const char *const kMsgNewerBuild;  // %1 the build, %2 where to get it

constexpr char kUpdateInfoPath[] = "/download/archive/online/lumi1upinfo.txt";

// The update server (host or https address), a setting; "" by default.
std::string UpdateServerSetting();
void SetUpdateServerSetting(const std::string &server);

// The command is available only while nothing of the form is unsaved.
bool UpdateCommandEnabled(BOOL modified, BOOL imageModified);

// The update-information file: lines "build=R1b" and "url=https://...".
struct UpdateInfo {
    std::string build;
    std::string url;
};
std::optional<UpdateInfo> ParseUpdateInfo(const std::string &text);

// >0 when `candidate` is a later build than `current` ("R1a" < "R1b" < "R2a").
int CompareBuildTags(const std::string &candidate, const std::string &current);

// Reads an https address; nullopt when it cannot.
using UpdateFetcher = std::function<std::optional<std::string>(const std::string &url)>;
// Over Qt Network when the build has it (HTTPS only, a time limit).
std::optional<std::string> FetchOverHttps(const std::string &url);
bool HaveNetworkSupport();

enum class UpdateOutcome { NoBuildTag, Declined, NoServer, Failed, UpToDate, NewerBuild };

// The command: the confirmation, the build tag (none: nothing at all), the
// server (none: says so, no connection), the file, the comparison and the
// message.
UpdateOutcome RunUpdateCheck(const std::string &buildTag, const std::string &server,
                             const UpdateFetcher &fetch = FetchOverHttps);
