/*
 * Measures peak resident memory through Linux's /proc: the constructor resets the peak and notes
 * the current size, from which growth is then counted.
 */
#include "support/peak_memory.h"

#include <fstream>
#include <string>

namespace testsupport {

namespace {
// A "VmHWM:" or "VmRSS:" line of /proc/self/status, in bytes; -1 if absent.
long long StatusBytes(const char *key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = key;
    while (std::getline(in, line))
        if (line.compare(0, k.size(), k) == 0)
            return std::stoll(line.substr(k.size())) * 1024;
    return -1;
}
} // namespace

PeakMemory::PeakMemory() {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    reset.close();
    m_start = StatusBytes("VmRSS:");
    // A peak still 8 MiB or more above the current size means the reset didn't take effect.
    m_available = bool(reset) && m_start >= 0 && StatusBytes("VmHWM:") - m_start < (8 << 20);
}

long long PeakMemory::growth() const { return StatusBytes("VmHWM:") - m_start; }
long long PeakMemory::peak() const { return StatusBytes("VmHWM:"); }

} // namespace testsupport
