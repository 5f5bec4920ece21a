// The heat pump's time step written out inline, as a program that needs no library would
// compute it: the floor against which the component's call is measured.
#pragma once

#include <cmath>

namespace bench {

// Outputs part-load ratio, leaving temperature, capacity over power and power, or zeros on
// the first time step (time before start + step / 2).
inline void heatPumpStep(double time, const double* inputs, double* outputs, const double* parameters,
                         double startTime, double timeStep) {
    if (time < startTime + timeStep * 0.5) {
        outputs[0] = outputs[1] = outputs[2] = outputs[3] = 0.0;
        return;
    }
    const double load = inputs[0];
    const double entering = inputs[1];
    const double capacityRate = parameters[1] * parameters[0];
    double capacity, power, ratio, leaving;
    if (load >= 0.0) {
        capacity = (23071.0 * entering + 828552.0) / 150.0;
        power = double{1.68289f} * entering + double{236.22f};
        ratio = load / capacity;
        leaving = entering - (capacity - ratio * power) / capacityRate;
    } else {
        capacity = (1263529.5 - double{9158.413f} * entering) / 150.0;
        power = (double{0.27f} * (double{3.4199028f} * entering + double{125.374405f})) * 1000.0;
        ratio = std::fabs(load / capacity);
        leaving = entering + (ratio * power + capacity) / capacityRate;
    }
    outputs[0] = ratio;
    outputs[1] = leaving;
    outputs[2] = capacity / power;
    outputs[3] = power;
}

}  // namespace bench
