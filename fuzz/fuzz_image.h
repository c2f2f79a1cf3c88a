#pragma once
// Shared by the BMP and TIFF targets: the file's header, every load mode,
// and the working-image reader, as a user's file and a work file meet them.
#include <string>

namespace fuzzing {
void ReadImageFile(const std::string &path);
}
