#pragma once
// The view's pair of work files: the current one and the previous one kept
// for undoing an erase or a noise removal.
#include "model/image/work_image.h"

#include <string>

// A new work file takes over: the previous one is deleted (when there is
// one), the current one becomes the previous one, the new one the current.
void ChangeOverWorkFiles(std::string &current, std::string &previous, const std::string &newFile);

// Reads a 1-bit BMP work file into a new working image without showing
// anything; false (image untouched) when the file cannot be opened or read.
bool LoadWorkFile(const std::string &path, WorkImage &out);

// Undo of an image edit: reads the previous work file into `image` and swaps
// the two names. false, changing nothing, when there is no previous file or
// it cannot be read.
bool SwapToPreviousWorkFile(std::string &current, std::string &previous, WorkImage &image);
