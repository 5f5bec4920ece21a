// A program that a benchmark runs as a whole process, from start to exit. POSIX only.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct Process {
    int status = -1;
    long peakKilobytes = 0;
};

// Starts the command, its standard streams opened as `actions` says, and waits for it; a name
// without a slash is looked up on the PATH. The status stays -1 when the program cannot be
// started or does not exit by itself.
inline Process spawnAndWait(const std::vector<std::string>& command, const posix_spawn_file_actions_t& actions) {
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t child = 0;
    Process process;
    if (posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ) != 0) return process;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return process;
    process.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    process.peakKilobytes = usage.ru_maxrss;
    return process;
}

}  // namespace bench
