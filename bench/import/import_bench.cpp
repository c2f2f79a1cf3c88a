// A 300-line, 40-column Shift-JIS CSV imported into a form of 40 input
// fields, one line per record: the check pass, the writing and the redraw.
#include "model/template/template_access.h"
#include "platform/sjis.h"
#include "shell/app/vorlan_app.h"
#include "view/form_view/vorlan_view.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

namespace {

// Times the import of a generated CSV file into a form view that has one field per column. The
// text is built and written to a temporary folder once; each pass then resets the view's records
// with the clock stopped and times opening, importing and closing.
std::string MakeCsv(int lines, int columns) {
    const std::string word = platform::Sjis("山田商事株式会社");
    std::string csv;
    for (int l = 0; l < lines; ++l) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                csv += ',';
            csv += (c % 3 == 0) ? "\"" + word + std::to_string(l) + "\"" : std::to_string(l * 1000 + c);
        }
        csv += "\r\n";
    }
    return csv;
}

void BM_ImportCsv300x40(benchmark::State &state) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("data.csv")).toStdString();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the import opens it. Binary mode keeps the CRLF endings as they are.
    std::ofstream(path, std::ios::binary) << MakeCsv(300, 40);

    CVorlanApp app;
    QWidget top;
    auto *view = new CVorlanView(&top);
    top.resize(800, 600);
    view->OnInitialUpdate();
    for (int i = 0; i < 40; ++i) {
        CField *field = create_fld(&view->m_tmpl.pFields);
        // Lays the fields out eight to a row: i = 9 gives column 1, row 1 and the rectangle 100,
        // 50, 180, 80.
        field->rcField = RECT{10 + (i % 8) * 90, 10 + (i / 8) * 40, 90 + (i % 8) * 90, 40 + (i / 8) * 40};
        field->attr.nFieldNo = int16_t(++view->m_tmpl.nFieldCount);
        view->m_attrList.AddField(field, platform::Sjis("ＭＳ ゴシック"), 0, 400, 0, 12, 0, 0, 0, 0);
    }
    view->m_importSettings.SetPath(path);
    view->m_importSettings.m_nMethod = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the view back to a single empty record, so a pass does not start from the 300
        // records of the one before.
        view->m_records.Open();
        view->m_records.AppendRecord();
        view->m_nRecordCount = 1;
        view->m_nCurRecord = 0;
        state.ResumeTiming();
        // Read (open), check, write and refresh, as 実行 does.
        if (!view->m_importSettings.OpenFile() || view->RunImport() != 0 || view->m_nRecordCount != 300)
            state.SkipWithError("import failed");
        view->m_importSettings.CloseFile();
    }
}
// CPU time is taken for the whole process, other threads included, while wall time decides how
// many passes are run.
BENCHMARK(BM_ImportCsv300x40)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

