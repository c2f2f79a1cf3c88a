// TIFF files: the image library's reader in every load mode, the TIFF
// header reader and the working-image reader.
#include "fuzz_image.h"
#include "fuzz_input.h"
#include "platform/imaging/tiffhdr.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::SetUpOnce();
    const std::string path = fuzzing::InputFile(data, size, ".tif");
    fuzzing::ReadImageFile(path);
    int16_t w = 0, h = 0, invert = 0;
    if (get_header_tif(path.c_str(), &w, &h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, &invert) == 0 &&
        w > 0 && h > 0) {
        const int bpr = (w + 31) / 32 * 4;
        std::vector<uint8_t> rows(size_t(bpr) * size_t(h));
        read_rows_tif(path.c_str(), rows.data(), bpr, h);
    }
    return 0;
}
