// The main job: a whole run of the stand-in host over its built-in year (load the library,
// headers, 8760 calls, summaries, the outputs CSV), as a process from start to exit, against a
// program that computes the same steps inline and writes the same CSV.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFiles.h"

extern char** environ;

namespace {

constexpr char outputFile[] = "year.csv";

// Runs the program with the arguments in the working directory, its standard output and
// error discarded; the exit status, or -1 when it could not be run.
int runToExit(const std::vector<std::string>& command) {
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fileText(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::vector<std::string> hostRun = {TYPE274_RUN_PATH, "--output", outputFile};
const std::vector<std::string> inlineRun = {INLINE_YEAR_PATH, outputFile};

void wholeRun(benchmark::State& state, const std::vector<std::string>* command) {
    bench::ScratchDirectory scratch;
    // Both programs must write the same outputs, or the comparison means nothing.
    if (runToExit(hostRun) != 0) return state.SkipWithError("the host's run failed");
    const std::string hostOutputs = fileText(outputFile);
    if (runToExit(inlineRun) != 0) return state.SkipWithError("the inline run failed");
    if (fileText(outputFile) != hostOutputs) return state.SkipWithError("the two runs wrote different outputs");
    for (auto _ : state) {
        if (runToExit(*command) != 0) return state.SkipWithError("a run failed");
    }
}

BENCHMARK_CAPTURE(wholeRun, host, &hostRun)->Name("one-year run/library")->UseRealTime();
BENCHMARK_CAPTURE(wholeRun, inline, &inlineRun)->Name("one-year run/floor")->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
