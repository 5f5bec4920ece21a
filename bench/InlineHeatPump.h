// The heat pump's time step written out inline, as a program that needs no library would
// compute it: the floor against which the component's call is measured.
#pragma once

#include "ReferenceHeatPump.h"

namespace bench {

// Outputs part-load ratio, leaving temperature, capacity over power and power, or zeros on
// the first time step (time before start + step / 2).
inline void heatPumpStep(double time, const double* inputs, double* outputs, const double* parameters,
                         double startTime, double timeStep) {
    if (time < startTime + timeStep * 0.5) {
        outputs[0] = outputs[1] = outputs[2] = outputs[3] = 0.0;
        return;
    }
    const reference::HeatPumpOutputs step = reference::heatPump(inputs[0], inputs[1], parameters[1] * parameters[0]);
    outputs[0] = step.partLoadRatio;
    outputs[1] = step.leavingTemperature;
    outputs[2] = step.capacityToPower;
    outputs[3] = step.power;
}

}  // namespace bench
