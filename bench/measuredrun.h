// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of a program per process, started through measure_run, whose wait4 gives the
// child's own wall time, peak resident memory and processor time: a child started from the
// benchmark itself would count the benchmark's memory in its peak.

#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fern::bench {

struct MeasuredRun {
    double seconds = 0, cpuSeconds = 0;
    long peakKb = 0;
    int exitStatus = -1;  // -1 when it could not be measured
};

inline MeasuredRun measureRun(const char* measureRunBin, const std::vector<std::string>& command)
{
    std::vector<std::string> args{measureRunBin};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    if (started != 0 || ::waitpid(pid, &status, 0) != pid)
        return {};
    long long ns = 0, cpuNs = 0;
    MeasuredRun m;
    if (std::sscanf(text.c_str(), "%lld %ld %d %lld", &ns, &m.peakKb, &m.exitStatus, &cpuNs) != 4)
        return {};
    m.seconds = double(ns) / 1e9;
    m.cpuSeconds = double(cpuNs) / 1e9;
    return m;
}

}  // namespace fern::bench
