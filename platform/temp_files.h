#pragma once
// Scratch files with the program's prefixes ("vlf", "Temp"), created with
// unique names so that no user's file is ever overwritten.
#include <string>

namespace platform {

// The system's temporary folder (TMPDIR or /tmp), without a trailing slash.
std::string TempFolder();

// "<pid>-": what every temporary name of the program carries behind its
// prefix, so that files left by a run that ended can be told from those of
// a run that still works.
std::string RunTag();

// Creates an empty file "<folder>/<prefix><pid>-XXXXXX<suffix>" exclusively
// and returns its path; empty on failure. A prefix that already ends in this
// run's tag gets no second one.
std::string CreateTempFile(const std::string &folder, const std::string &prefix, const std::string &suffix = ".tmp");

// Removes a file; true when it is gone afterwards.
bool RemoveFile(const std::string &path);

bool FileExists(const std::string &path);
bool IsDirectory(const std::string &path);

// True when a file can be created in the folder (probed with a unique,
// exclusively created name that is removed again).
bool CanWriteInFolder(const std::string &folder);

std::string FolderOf(const std::string &path);
std::string FileNameOf(const std::string &path);

} // namespace platform
