// A run of ordinary calls of TYPE274 or a floor's copy of it, for counting their instructions
// under callgrind: the export named, from the library or the floor library, on one step, a
// number of times after the version query and the initialisation call.
// bench/count_instructions.py runs it with collection switched on in that export only, at two
// call counts, so that the setup's instructions cancel out.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "ComponentCalls.h"
#include "LoadedLibrary.h"

namespace {

const std::map<std::string, bench::Step> steps{
    {"heating", bench::heating}, {"cooling", bench::cooling}, {"first step", bench::firstStep}};

const std::map<std::string, std::string> libraries{{"library", TYPE274_LIBRARY_PATH}, {"floor", FLOOR_LIBRARY_PATH}};

}  // namespace

int main(int argc, char** argv) {
    constexpr int expectedArguments = 5;
    if (argc != expectedArguments || !libraries.contains(argv[1]) || !steps.contains(argv[3])) {
        std::fprintf(stderr, "usage: %s library|floor EXPORT heating|cooling|'first step' CALLS\n", argv[0]);
        return EXIT_FAILURE;
    }
    const long calls = std::strtol(argv[4], nullptr, 10);
    const LoadedLibrary library(libraries.at(argv[1]));
    const auto component = library.get<decltype(TYPE274)>(argv[2]);
    bench::UnitArguments unit(steps.at(argv[3]));
    bench::prepare(component, unit);
    for (long made = 0; made < calls; ++made) bench::call(component, unit);
    return EXIT_SUCCESS;
}
