// A run of co-simulation steps of an FMU binary, for counting their instructions under
// callgrind: the FMU of one FMI version or the minimal FMU of that version, one heating step a
// number of times after instantiation and initialisation. bench/count_fmu_instructions.py runs
// it with collection switched on in the step's three exported functions only, at two step
// counts, so that what the first step does once cancels out.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "FmuMasters.h"

namespace {

// The binary of each version's FMU and minimal FMU.
const std::map<std::pair<std::string, std::string>, const char*> binaries{
    {{"fmi2", "library"}, FMU_FMI2_BINARY_PATH},
    {{"fmi2", "minimal"}, MINIMAL_FMI2_BINARY_PATH},
    {{"fmi3", "library"}, FMU_FMI3_BINARY_PATH},
    {{"fmi3", "minimal"}, MINIMAL_FMI3_BINARY_PATH},
};

template <class Master>
int run(const char* binary, long steps) {
    Master master(binary);
    if (!master.ready()) {
        std::fprintf(stderr, "the FMU %s did not initialise\n", binary);
        return EXIT_FAILURE;
    }
    const auto step = master.step();
    const std::array<double, 2> inputs{fmu_bench::load, fmu_bench::entering};
    std::array<double, 4> outputs{};
    double time = 0.0;
    for (long made = 0; made < steps; ++made) {
        step(time, inputs, outputs);
        time += fmu_bench::stepSize;
    }
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int expectedArguments = 4;
    const auto binary = argc == expectedArguments ? binaries.find({argv[1], argv[2]}) : binaries.end();
    if (binary == binaries.end()) {
        std::fprintf(stderr, "usage: %s fmi2|fmi3 library|minimal STEPS\n", argv[0]);
        return EXIT_FAILURE;
    }
    const long steps = std::strtol(argv[3], nullptr, 10);
    return binary->first.first == "fmi2" ? run<fmu_bench::Fmi2Master>(binary->second, steps)
                                         : run<fmu_bench::Fmi3Master>(binary->second, steps);
}
