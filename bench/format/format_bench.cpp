// Output rules on typical field values: amounts with yen marks and commas,
// names with kana and width conversion.
#include "model/attr/field_attr_rec.h"
#include "model/format/text_format.h"
#include "platform/sjis.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Measures ApplyOutputFormat on two fixed sample lists and FormatDecimal on a handful of doubles.
// A sample pairs a value with the formatting rules for it, and the lists are built before the
// timed loop starts. Run then formats the whole list once per pass, working on a copy because the
// call rewrites the string it is given.
struct Sample {
    std::string value;
    FieldAttrRec attr{};
};

// Starts from a zeroed record, so an attribute not set here stays 0. The arguments are bare
// numbers in the order trim, yen, comma, kana, numeral, width, and swapping two of them still
// compiles.
FieldAttrRec Rules(WORD trim, int16_t yen, int16_t comma, int16_t kana, int16_t numeral, int16_t width) {
    FieldAttrRec attr{};
    attr.wLayout = ATTR_LAYOUT_LINECOUNT;
    attr.nLines = 1;
    attr.wTrim = trim;
    attr.nYenMode = yen;
    attr.nCommaMode = comma;
    attr.nKanaMode = kana;
    attr.nNumeralMode = numeral;
    attr.nWidthMode = width;
    return attr;
}

std::vector<Sample> Amounts() {
    using platform::Sjis;
    return {
        {"1234567", Rules(3, 1, 1, 0, 0, 0)},
        {Sjis("￥１，２３４，５６７"), Rules(3, 1, 1, 0, 0, 0)},
        {" 98000 ", Rules(3, 1, 1, 0, 0, 1)},
        {"-45210.50", Rules(0, 0, 1, 0, 0, 0)},
        {Sjis("１２，０００ー"), Rules(0, 2, 1, 0, 0, 2)},
    };
}

std::vector<Sample> Names() {
    using platform::Sjis;
    return {
        {Sjis("ﾔﾏﾀﾞ ﾀﾛｳ"), Rules(3, 0, 0, 2, 0, 1)},
        {Sjis("ｶﾌﾞｼｷｶﾞｲｼｬ ﾙﾐﾅﾘｽ ﾄｳｷｮｳｼﾃﾝ"), Rules(3, 0, 0, 1, 0, 1)},
        {Sjis("すずき　はなこ"), Rules(3, 0, 0, 1, 0, 2)},
        {Sjis("東京都千代田区丸の内三丁目五番"), Rules(3, 0, 0, 0, 1, 2)},
        {Sjis("株式会社サンプル商事　営業部"), Rules(3, 0, 0, 2, 0, 0)},
    };
}

void Run(benchmark::State &state, const std::vector<Sample> &samples) {
    std::string value;
    for (auto _ : state) {
        for (const auto &s : samples) {
            // Without this fresh copy the second pass would format text that is already formatted.
            // The copy is therefore part of the measured time.
            value = s.value;
            ApplyOutputFormat(value, s.attr);
            benchmark::DoNotOptimize(value.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples.size()));
}

void BM_ApplyOutputFormat_Amounts(benchmark::State &state) {
    Run(state, Amounts());
}
void BM_ApplyOutputFormat_Names(benchmark::State &state) {
    Run(state, Names());
}

void BM_FormatDecimal(benchmark::State &state) {
    const double values[] = {1234567.0, 2.345, -0.25, 98000.125, 3.14159265};
    std::string text;
    for (auto _ : state)
        for (double v : values) {
            FormatDecimal(v, text, 2);
            benchmark::DoNotOptimize(text.data());
        }
    // The 5 is the length of values and must change with it, or the items per second come out
    // wrong.
    state.SetItemsProcessed(int64_t(state.iterations()) * 5);
}

} // namespace

BENCHMARK(BM_ApplyOutputFormat_Amounts);
BENCHMARK(BM_ApplyOutputFormat_Names);
BENCHMARK(BM_FormatDecimal);
BENCHMARK_MAIN();
