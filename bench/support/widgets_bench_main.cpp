// The main of benchmarks that need a Qt application (windows, fonts,
// painting): an offscreen one unless the caller chose a platform. The
// fixtures that hold windows end before the application does.
#include "bench/support/app_fixtures.h"

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchsupport::EndAppFixtures();
    return 0;
}
