// SPDX-License-Identifier: GPL-3.0-or-later
// measure_run PROGRAM [ARG...]: runs the program once, its output discarded, and prints
// "<wall nanoseconds> <peak resident kB> <exit status> <processor nanoseconds>" of that run
// (processor time: the child's user and system time).
//
// The program is started from this small process rather than from the benchmark: a child's
// peak resident set counts the memory of the process it was forked from (and the peak of the
// one it was vforked from), and this one holds next to nothing. Free of Qt and of streams.

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: measure_run PROGRAM [ARG...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        return 2;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[1], argv + 1);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return 2;
    const auto wall = std::chrono::steady_clock::now() - start;
    const long long cpu = (static_cast<long long>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000LL +
                          (static_cast<long long>(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000LL;
    std::printf("%lld %ld %d %lld\n", static_cast<long long>(std::chrono::nanoseconds(wall).count()), usage.ru_maxrss,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), cpu);
    return 0;
}
