// BMP files: the image library's reader in every load mode and the
// working-image reader.
#include "fuzz_image.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::SetUpOnce();
    fuzzing::ReadImageFile(fuzzing::InputFile(data, size, ".bmp"));
    return 0;
}
