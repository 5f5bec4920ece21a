// The heat pump's fits written out apart from the component's code: the reference that tests
// and fuzz targets check the component against, and the inline floor of its benchmark.
#pragma once

#include <cmath>

namespace reference {

struct HeatPumpOutputs {
    double partLoadRatio;
    double leavingTemperature;
    double capacityToPower;
    double power;
};

// Heating for a load of zero or more, cooling otherwise (a NaN load too). Six coefficients are
// single-precision numbers widened to double.
inline HeatPumpOutputs heatPump(double load, double entering, double capacityRate) {
    if (load >= 0.0) {
        const double capacity = (23071.0 * entering + 828552.0) / 150.0;
        const double power = static_cast<double>(1.68289f) * entering + static_cast<double>(236.22f);
        const double ratio = load / capacity;
        return {ratio, entering - (capacity - ratio * power) / capacityRate, capacity / power, power};
    }
    const double capacity = (1263529.5 - static_cast<double>(9158.413f) * entering) / 150.0;
    const double power = (static_cast<double>(0.27f) *
                          (static_cast<double>(3.4199028f) * entering + static_cast<double>(125.374405f))) *
                         1000.0;
    const double ratio = std::fabs(load / capacity);
    return {ratio, entering + (ratio * power + capacity) / capacityRate, capacity / power, power};
}

}  // namespace reference
