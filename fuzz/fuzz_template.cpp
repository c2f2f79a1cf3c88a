// The field-definition file ".vlt": every version the reader takes.
#include "fuzz_input.h"
#include "model/template/template_access.h"
#include "model/template/template_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::SetUpOnce();
    const std::string path = fuzzing::InputFile(data, size, ".vlt");
    CTmpl tmpl;
    InitTmpl(tmpl);
    int16_t dpi = 0;
    ReadTmplFileWithDpi(tmpl, path, dpi);
    ClearTmpl(tmpl);
    return 0;
}
