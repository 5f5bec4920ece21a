// The floor of a study's cases: what any study must do for each case and no more. WORKERS
// processes share the cases; for each one a process makes the case's folder its working
// directory (where the library writes its log) and the listing its standard error, loads the
// library, drives the unit through the built-in year (headers, version query, initialisation,
// 8760 calls, closing summary) and unloads it. No series file is read, no figure is gathered
// and no summary written.
// Usage: study_floor LIBRARY DIR CASES WORKERS
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "ComponentLibrary.h"
#include "HostPlatform.h"
#include "Series.h"
#include "UnitSession.h"

namespace {

namespace fs = std::filesystem;
namespace heatpump = zodira::heatpump;

std::size_t count(std::string_view text) {
    std::size_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The cases whose number is `worker` modulo `workers`, each with the flow rate of its number.
void runShare(const fs::path& library, const fs::path& out, std::size_t cases, std::size_t worker,
              std::size_t workers) {
    for (std::size_t number = worker + 1; number <= cases; number += workers) {
        const fs::path folder = out / std::to_string(number);
        fs::create_directories(folder);
        fs::current_path(folder);
        type274run::connectStandardErrorTo(folder / "listing");
        const type274run::ComponentLibrary loaded(library);
        type274run::UnitDeck deck;
        deck.parameterValues[heatpump::parameter::flowRate] = static_cast<double>(number);
        type274run::UnitSession session(loaded.exports(), deck);
        session.queryVersion();
        session.initialise();
        type274run::Series year = type274run::builtInYear();
        while (const type274run::SeriesStep* step = year.next()) session.step(step->time, step->inputs);
        session.finish();
    }
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int expectedArguments = 5;
    if (argc != expectedArguments) {
        std::fprintf(stderr, "usage: study_floor LIBRARY DIR CASES WORKERS\n");
        return 2;
    }
    const fs::path library = fs::absolute(argv[1]);
    const fs::path out = fs::absolute(argv[2]);
    const std::size_t cases = count(argv[3]);
    const std::size_t workers = count(argv[4]);
    for (std::size_t worker = 0; worker < workers; ++worker) {
        if (::fork() == 0) {
            runShare(library, out, cases, worker, workers);
            ::_exit(0);
        }
    }
    int failed = 0;
    for (int status = 0; ::wait(&status) > 0;) failed += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    return failed == 0 ? 0 : 1;
}
