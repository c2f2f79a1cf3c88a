#pragma once
// Whole-process measures for the benchmarks: a child program run to its end
// (wall and CPU time, peak memory of that child alone), or left running
// until its resident memory settles.
#include <string>
#include <vector>

namespace benchsupport {

// The program to measure: LUMINARIS_BENCH_EXE when set (another build, for
// a before-and-after run), else the build's own.
std::string ProgramUnderTest(const char *built);

struct ChildRun {
    double wallMs = 0, cpuMs = 0, peakMiB = 0;
    bool ok = false; // exited with 0
};

// Runs args[0] (a path) with the arguments and environment given, standard
// output thrown away, and waits for it.
ChildRun RunChild(const std::vector<std::string> &args, const std::vector<std::string> &env);

// This process's environment with the NAME=value entries of `set` put in
// place of any of the same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string> &set);

struct SettledMemory {
    double residentMiB = 0, peakMiB = 0, settleMs = 0;
    bool ok = false; // started and settled before the time limit
};

// Starts the program and reads its resident memory every 50 ms until it
// has not changed for `quietMs` (at most `limitMs`), then ends it.
SettledMemory ResidentWhenSettled(const std::vector<std::string> &args, const std::vector<std::string> &env,
                                  int quietMs = 1500, int limitMs = 30000);

} // namespace benchsupport
