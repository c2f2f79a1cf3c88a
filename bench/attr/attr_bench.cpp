// Writing and reading the field attribute file of a full form (999 fields,
// every tenth with a formula).
#include "model/attr/field_attr_list.h"
#include "model/attr/formula.h"
#include "platform/formdef/formdef.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <deque>
#include <string>

namespace {

// Times writing the attributes of 999 fields to a .vlf file and reading them back. Each benchmark
// builds its own form and temporary folder before the timed loop, and the read one writes its own
// file first, so neither needs the other to have run.
constexpr int kFields = 999;

struct FullForm {
    // Growing a deque at the end leaves its earlier elements in place, so the pointers handed to
    // AddField stay valid; a vector would move the fields.
    std::deque<CField> fields;
    CFieldAttrList list;
    FullForm() {
        for (int i = 1; i <= kFields; ++i) {
            CField &f = fields.emplace_back();
            f.attr.nFieldNo = int16_t(i);
            list.AddField(&f, "Face", 0, 400, 0, 10, 0, 0, 0, 0);
            if (i % 10 == 0) {
                FieldAttrRec *rec = list.FindField(i);
                rec->pFormula = new CFormula;
                // Field 10 refers to fields 9, 8, 1 and 2; fields 10 to 990 give 99 formulas.
                rec->pFormula->Parse(i, "<" + std::to_string(i - 1) + ">*1.08+<" + std::to_string(i - 2) +
                                            ">-(<1>+<2>)/3");
            }
        }
    }
};

void BM_WriteVlf999(benchmark::State &state) {
    FullForm form;
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/bench.vlf";
    for (auto _ : state)
        benchmark::DoNotOptimize(form.list.WriteFile(path));
}
BENCHMARK(BM_WriteVlf999)->Unit(benchmark::kMillisecond);

void BM_ReadVlf999(benchmark::State &state) {
    FullForm form;
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/bench.vlf";
    form.list.WriteFile(path);
    CFieldAttrList list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.ReadFile(path));
        // One list takes every read, so entries left over from the previous pass would show up
        // here too.
        if (list.GetCount() != kFields)
            state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadVlf999)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
