// The data file ".vld": open, read every cell of the first records, and
// edit, so that whatever opens stays sound.
#include "fuzz_input.h"
#include "model/records/record_store.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::SetUpOnce();
    const std::string path = fuzzing::InputFile(data, size, ".vld");
    CRecordStore store;
    if (store.Open(path) != 0)
        return 0;
    const int records = std::min(store.GetRecordCount(), 40);
    for (int r = 0; r < records; ++r) {
        int cells = 0;
        if (store.GetCellCount(r, cells) != 0)
            continue;
        for (int f = 0; f <= std::min(cells + 2, 40); ++f)
            store.GetCell(r, f);
    }
    if (records > 0) {
        store.SetCell(0, 1, "x");
        store.DeleteRecord(records - 1);
    }
    store.AppendRecord();
    return 0;
}
