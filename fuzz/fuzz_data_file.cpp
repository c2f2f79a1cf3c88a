// The data file ".vld": open, read the cells of the first and the last
// records, the first and the last fields of each (so that later pages and
// records continued on the next page are read too), and edit at both ends,
// so that whatever opens stays sound.
#include "fuzz_input.h"
#include "model/records/record_store.h"

#include <algorithm>

namespace {

constexpr int kEnds = 40; // records, and fields, looked at from either end

void ReadCells(CRecordStore &store, int record) {
    int cells = 0;
    if (store.GetCellCount(record, cells) != 0)
        return;
    for (int f = 0; f <= std::min(cells + 2, kEnds); ++f)
        store.GetCell(record, f);
    for (int f = std::max(kEnds + 1, cells - kEnds); f <= cells + 2; ++f)
        store.GetCell(record, f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::SetUpOnce();
    const std::string path = fuzzing::InputFile(data, size, ".vld");
    CRecordStore store;
    if (store.Open(path) != 0)
        return 0;
    const int records = store.GetRecordCount();
    for (int r = 0; r < std::min(records, kEnds); ++r)
        ReadCells(store, r);
    for (int r = std::max(kEnds, records - kEnds); r < records; ++r)
        ReadCells(store, r);
    if (records > 0) {
        store.SetCell(0, 1, "x");
        store.SetCell(records - 1, 2, "y");
        store.DeleteRecord(records - 1);
    }
    store.AppendRecord();
    return 0;
}
