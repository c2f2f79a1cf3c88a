#pragma once
// Peak resident memory of the process over a stretch of work, for tests and
// benchmarks.

namespace testsupport {

// The process's peak resident memory from a starting point: the kernel's
// high-water mark is reset when made. available() is false where the
// kernel offers no reset (the measure then means nothing).
class PeakMemory {
public:
    PeakMemory();
    bool available() const { return m_available; }
    // Peak resident bytes since construction, above the resident bytes then.
    long long growth() const;
    // Peak resident bytes of the whole process since construction.
    long long peak() const;

private:
    bool m_available = false;
    long long m_start = 0;
};

} // namespace testsupport
