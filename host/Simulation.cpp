#include "Simulation.h"

#include <limits>

namespace type274run {

namespace {

// The elements of the protocol record, numbered from 1 as the component reads them.
class InfoRecord {
public:
    std::int32_t& operator()(int element) { return values_[element - 1]; }
    std::int32_t* data() { return values_.data(); }

private:
    std::array<std::int32_t, 15> values_{};
};

constexpr int unitNumber = 1;
constexpr int typeNumber = 2;
constexpr int deckInputs = 3;
constexpr int deckParameters = 4;
constexpr int deckDerivatives = 5;
constexpr int callKind = 7;
constexpr int protocolVersion = 12;

constexpr std::int32_t versionQuery = -2;
constexpr std::int32_t initialisation = -1;
constexpr std::int32_t ordinaryCall = 0;

constexpr std::int32_t writeHeaders = -1000;
constexpr std::int32_t endedNormally = -500;
constexpr std::int32_t stoppedWithErrors = -400;

void specialMessage(const ComponentExports& library, std::int32_t code) {
    static constexpr char blank[] = " ";
    const std::int32_t noUnit = 0;
    const std::int32_t noType = 0;
    library.messages(&code, blank, blank, &noUnit, &noType, 1, 1);
}

}  // namespace

SimulationRun simulate(const ComponentExports& library, const UnitDeck& deck, const Series& series) {
    SimulationRun run;
    specialMessage(library, writeHeaders);

    InfoRecord info;
    info(unitNumber) = deck.unit;
    info(typeNumber) = heatPumpType;
    info(deckInputs) = deck.inputs;
    info(deckParameters) = deck.parameters;
    info(deckDerivatives) = deck.derivatives;

    const auto parameters = deck.parameterValues;
    std::array<double, 2> inputs{};
    std::array<double, 4> outputs{};
    // The component reads no states or derivatives; the host still passes their arrays.
    std::array<double, 1> states{};
    std::array<double, 1> derivatives{};
    double time = series.steps.front().time;
    const auto call = [&] {
        library.type274(&time, inputs.data(), outputs.data(), states.data(), derivatives.data(), parameters.data(),
                        info.data());
    };

    info(callKind) = versionQuery;
    call();
    run.protocolVersion = info(protocolVersion);

    info(callKind) = initialisation;
    call();

    run.startTime = library.startTime();
    run.timeStep = library.timeStep();
    run.outputs.reserve(series.steps.size());
    for (const SeriesStep& step : series.steps) {
        time = step.time;
        inputs = {step.load, step.enteringTemperature};
        // A component that left an output unwritten shows as NaN, not as the step before.
        outputs.fill(std::numeric_limits<double>::quiet_NaN());
        info(callKind) = ordinaryCall;
        call();
        run.outputs.push_back({outputs[0], outputs[1], outputs[2], outputs[3]});
    }

    run.errors = library.numberOfErrors();
    run.warnings = library.numberOfWarnings();
    specialMessage(library, run.errors > 0 ? stoppedWithErrors : endedNormally);
    return run;
}

}  // namespace type274run
