/*
 * Does the work shared by the fuzz targets through function-local statics: the path base and the
 * process-wide setup are computed on first use, so both functions can be called for every input.
 */
#include "fuzz_input.h"

#include "platform/global_memory.h"
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzzing {

std::string InputFile(const uint8_t *data, size_t size, const char *extension) {
    static const std::string base = [] {
        const char *tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/luminaris-fuzz-" + std::to_string(::getpid());
    }();
    const std::string path = base + extension;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    // An empty input skips the write and leaves an empty file. The close is checked too, as
    // buffered bytes may fail only there.
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        std::abort();
    return path;
}

void SetUpOnce() {
    static const bool once = [] {
        platform::SetGlobalAllocCap(size_t(64) << 20);
        // Messages of refused files are answered at once and not printed.
        platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest &) { return IDOK; });
        return true;
    }();
    (void)once;
}

} // namespace fuzzing
