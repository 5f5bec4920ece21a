// The main job without the library: the stand-in host's built-in year computed inline and
// its outputs CSV written as the host writes it (same series, same number text, same file
// handling). The floor of a whole run of type274-run.
#include <array>
#include <string>

#include "InlineHeatPump.h"
#include "Outputs.h"
#include "Series.h"
#include "Simulation.h"

int main(int argc, char** argv) {
    using namespace type274run;
    if (argc != 2) return 2;  // the one argument: the outputs file
    const std::string output = argv[1];
    const Series year = builtInYear();
    const std::array<double, 2> parameters{1000.0, 4.19};
    const double startTime = 0.0;
    const double timeStep = 1.0;

    SimulationRun run;
    run.outputs.reserve(year.steps.size());
    for (const SeriesStep& step : year.steps) {
        const std::array<double, 2> inputs{step.load, step.enteringTemperature};
        std::array<double, 4> outputs{};
        bench::heatPumpStep(step.time, inputs.data(), outputs.data(), parameters.data(), startTime, timeStep);
        run.outputs.push_back({outputs[0], outputs[1], outputs[2], outputs[3]});
    }
    PendingOutputFile(output).commit(outputsCsv(year, run));
    return 0;
}
