/*
 * Measures a program by running it as a child process. RunChild waits for its end and takes CPU
 * time and peak memory from the kernel's usage record, while ResidentWhenSettled polls /proc until
 * the memory stays level and then kills the child. Both start it through Spawn, which reports
 * failure as pid 0 and hands over exactly the environment it is given, so callers build a full one
 * with EnvironmentWith. A result whose ok is false may still hold partial figures.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

extern char **environ;

namespace benchsupport {

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Holds pointers into the strings, so the vector passed in must outlive it unchanged. posix_spawn
// finds the end of each list by the closing null.
struct Argv {
    explicit Argv(const std::vector<std::string> &strings) {
        for (const std::string &s : strings)
            items.push_back(const_cast<char *>(s.c_str()));
        items.push_back(nullptr);
    }
    std::vector<char *> items;
};

pid_t Spawn(const std::vector<std::string> &args, const std::vector<std::string> &env) {
    Argv argv(args), envp(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv.items[0], &actions, nullptr, argv.items.data(), envp.items.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// VmRSS and VmHWM of a process in KiB; false when it is gone.
bool ReadMemory(pid_t pid, long &rss, long &hwm) {
    // A child that has exited but is not yet waited for still has a status file, only without
    // VmRSS; hence the result rests on that line, not on the file opening.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool found = false;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            rss = std::stol(line.substr(6));
            found = true;
        } else if (line.rfind("VmHWM:", 0) == 0) {
            hwm = std::stol(line.substr(6));
        }
    }
    return found;
}

} // namespace

std::string ProgramUnderTest(const char *built) {
    const char *other = std::getenv("LUMINARIS_BENCH_EXE");
    return other && *other ? other : built;
}

ChildRun RunChild(const std::vector<std::string> &args, const std::vector<std::string> &env) {
    ChildRun run;
    const auto t0 = Clock::now();
    const pid_t pid = Spawn(args, env);
    if (!pid)
        return run;
    int status = 0;
    rusage u{};
    // wait4 reports this child alone; getrusage for children would add up earlier runs and keep
    // their largest peak.
    if (wait4(pid, &status, 0, &u) != pid)
        return run;
    run.wallMs = Ms(Clock::now() - t0);
    run.cpuMs = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
                double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    run.peakMiB = double(u.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string> &set) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string &s : set) {
            const size_t eq = s.find('=');
            // Comparing up to and including the '=' keeps "TMP=" from replacing "TMPDIR=". Each
            // entry must therefore contain one.
            if (std::strncmp(*e, s.c_str(), eq + 1) == 0)
                replaced = true;
        }
        if (!replaced)
            env.emplace_back(*e);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

SettledMemory ResidentWhenSettled(const std::vector<std::string> &args, const std::vector<std::string> &env,
                                  int quietMs, int limitMs) {
    SettledMemory out;
    const auto t0 = Clock::now();
    const pid_t pid = Spawn(args, env);
    if (!pid)
        return out;
    long last = -1, rss = 0, hwm = 0;
    auto since = Clock::now();
    while (Ms(Clock::now() - t0) < limitMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!ReadMemory(pid, rss, hwm))
            break;
        if (rss != last) {
            last = rss;
            since = Clock::now();
            // Marks the last change, without the quiet time: memory level from 800 ms on gives
            // about 800, though the loop runs to about 2300 with quietMs at 1500.
            out.settleMs = Ms(since - t0);
        } else if (Ms(Clock::now() - since) >= quietMs) {
            out.ok = true;
            break;
        }
    }
    out.residentMiB = double(rss) / 1024.0;
    out.peakMiB = double(hwm) / 1024.0;
    // Until waitpid collects the child its pid cannot be reused, so the signal cannot hit another
    // process even if the child has already exited.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

} // namespace benchsupport
