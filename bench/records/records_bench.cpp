// The record store and the import reader at the sizes of a full form:
// 300 records x 100 fields (and 999 fields), a 10 MB data file, a CSV of
// 300 lines x 40 columns.
#include "model/import_file/import_file.h"
#include "model/records/record_store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Resizing both pads and cuts: Value(7, 5, 12) is "7:5:" and eight x, while Value(299, 998, 4) is
// only "299:", so at size 4 the values within a record can be alike.
std::string Value(int record, int field, size_t size) {
    std::string v = std::to_string(record) + ":" + std::to_string(field) + ":";
    v.resize(size, 'x');
    return v;
}

// Counts on Open() without a path starting an empty store, since the records are then addressed
// from 0; this also lets a benchmark call Fill again on the same store.
void Fill(CRecordStore &store, int records, int fields, size_t valueSize) {
    store.Open();
    for (int r = 0; r < records; ++r) {
        store.AppendRecord();
        for (int f = 0; f < fields; ++f)
            store.SetCell(r, f, Value(r, f, valueSize));
    }
}

// An empty TMPDIR counts as unset. The process id keeps runs side by side from sharing files, but
// within one run the same name gives the same path.
std::string ScratchPath(const char *name) {
    const char *t = std::getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp") + "/bench_records_" + std::to_string(::getpid()) + "_" + name;
}

void BM_ReadEveryCell_300x100(benchmark::State &state) {
    CRecordStore store;
    Fill(store, 300, 100, 12);
    for (auto _ : state) {
        size_t bytes = 0;
        for (int r = 0; r < 300; ++r)
            for (int f = 0; f < 100; ++f)
                bytes += store.GetCell(r, f)->size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadEveryCell_300x100)->Unit(benchmark::kMillisecond);

void BM_Append300Records(benchmark::State &state) {
    CRecordStore store;
    for (auto _ : state) {
        // Each iteration appends to a newly opened store, so records do not pile up from one to
        // the next; the reopening stays outside the measured time.
        state.PauseTiming();
        store.Open();
        state.ResumeTiming();
        for (int r = 0; r < 300; ++r)
            store.AppendRecord();
    }
}
BENCHMARK(BM_Append300Records)->Unit(benchmark::kMillisecond);

// Every record's page is nearly full of text: one more long value splits it.
void BM_SetCellForcingSplit(benchmark::State &state) {
    CRecordStore store;
    // Starting at 300 makes the first iteration fill the store. Each record then takes one long
    // value, and after record 299 the store is rebuilt untimed, so no iteration writes over a long
    // value already there.
    int record = 300;
    const std::string longValue(29000, 'L');
    for (auto _ : state) {
        if (record == 300) {
            state.PauseTiming();
            Fill(store, 300, 100, 12);
            record = 0;
            state.ResumeTiming();
        }
        if (store.SetCell(record, 50, longValue) != 0)
            state.SkipWithError("SetCell failed");
        ++record;
    }
}
BENCHMARK(BM_SetCellForcingSplit)->Unit(benchmark::kMicrosecond);

void BM_DeleteFields_300x999(benchmark::State &state) {
    CRecordStore store;
    Fill(store, 300, 999, 4);
    int field = 0;
    for (auto _ : state) {
        if (store.DeleteFields({field, field + 400, field + 800}) != 0)
            state.SkipWithError("DeleteFields failed");
        ++field;
    }
}
// Five fixed iterations keep the highest field asked for at 4 + 800 = 804, below the 999 filled; a
// count chosen by running time could go past them.
BENCHMARK(BM_DeleteFields_300x999)->Unit(benchmark::kMillisecond)->Iterations(5);

// About 10 MB: 300 records x 100 fields of 330 bytes.
class TenMegabytes {
public:
    // The file lasts as long as this object, so a benchmark must hold it through its whole loop.
    TenMegabytes() : m_path(ScratchPath("10mb.vld")) {
        CRecordStore store;
        Fill(store, 300, 100, 330);
        store.SaveAs(m_path);
    }
    ~TenMegabytes() { std::remove(m_path.c_str()); }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

void BM_Open10MB(benchmark::State &state) {
    TenMegabytes file;
    CRecordStore store;
    for (auto _ : state)
        if (store.Open(file.path()) != 0)
            state.SkipWithError("Open failed");
}
BENCHMARK(BM_Open10MB)->Unit(benchmark::kMillisecond);

void BM_Save10MB(benchmark::State &state) {
    TenMegabytes file;
    const std::string target = ScratchPath("10mb_saved.vld");
    CRecordStore store;
    store.Open(file.path());
    for (auto _ : state)
        if (!store.SaveAs(target))
            state.SkipWithError("SaveAs failed");
    std::remove(target.c_str());
}
BENCHMARK(BM_Save10MB)->Unit(benchmark::kMillisecond);

void BM_ReadCsv_300x40(benchmark::State &state) {
    const std::string path = ScratchPath("300x40.csv");
    {
        std::string csv;
        for (int line = 0; line < 300; ++line) {
            for (int col = 0; col < 40; ++col) {
                // Columns 0, 3 and so on up to 39 are quoted with a comma inside, such as
                // "0:0:xxxxxx,q", which the reader must not take for a delimiter.
                csv += col % 3 == 0 ? "\"" + Value(line, col, 10) + ",q\"" : Value(line, col, 8);
                csv += col == 39 ? "\r\n" : ",";
            }
        }
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(csv.data(), 1, csv.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        CImportFile file;
        file.Open(path, CImportFile::modeRead | CImportFile::typeBinary);
        std::string value;
        int fields = 0;
        // The read that ends the loop, at the end of the file or on an error, is counted in fields
        // too.
        for (int r = 0; r == CImportFile::FIELD_DELIMITER || r == CImportFile::FIELD_END_RECORD; ++fields)
            r = file.ReadField(value, ',', TRUE);
        benchmark::DoNotOptimize(fields);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadCsv_300x40)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
