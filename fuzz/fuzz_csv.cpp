// Import files (CSV and text): every field of the file, with and without
// the quote qualifier.
#include "fuzz_input.h"
#include "model/import_file/import_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::SetUpOnce();
    const std::string path = fuzzing::InputFile(data, size, ".csv");
    CImportFile file;
    if (!file.Open(path, CImportFile::modeRead | CImportFile::typeBinary))
        return 0;
    for (const auto &[delimiter, quoted] : {std::pair{',', TRUE}, std::pair{'\t', FALSE}}) {
        if (!file.Rewind())
            std::abort();
        std::string value;
        // Each field takes at least one byte, but for the last.
        for (size_t n = 0; n <= size + 1; ++n) {
            const int rc = file.ReadField(value, delimiter, quoted);
            if (rc == CImportFile::FIELD_END_FILE || rc < 0)
                break;
            if (n == size + 1)
                std::abort(); // the reader no longer moves on
        }
    }
    file.Close();
    return 0;
}
