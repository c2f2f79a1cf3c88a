#pragma once
// The image loading's environment for benchmarks that open files: a work
// folder of the benchmark's own under the temporary folder, no rotation on
// load, 600 dpi for a file without a resolution.
#include "model/image/image_loading.h"
#include "platform/temp_files.h"

#include <QDir>

#include <string>

namespace benchsupport {

// <temporary folder>/<name>, made with its Work folder on first use.
inline std::string BenchFolder(const std::string &name) {
    const std::string d = platform::TempFolder() + "/" + name;
    QDir().mkpath(QString::fromStdString(d + "/Work"));
    return d;
}

class BenchLoadEnvironment : public ImageLoadEnvironment {
public:
    explicit BenchLoadEnvironment(std::string folder) : m_folder(std::move(folder)) {}
    std::string WorkFolder() const override { return m_folder + "/Work"; }
    int LoadRotation() const override { return 0; }
    int AskResolution() override { return 600; }

private:
    std::string m_folder;
};

} // namespace benchsupport
