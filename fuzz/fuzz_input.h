#pragma once
// Fuzz targets hand most readers a file: each input is written to one
// scratch file per process (in TMPDIR), overwritten for every input.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// Writes the input to this process's scratch file with the given extension
// and returns its path; aborts when it cannot be written.
std::string InputFile(const uint8_t *data, size_t size, const char *extension);

// Once per process: a memory cap for image blocks that keeps a run well
// inside libFuzzer's RSS limit, and no message box presenter.
void SetUpOnce();

} // namespace fuzzing
