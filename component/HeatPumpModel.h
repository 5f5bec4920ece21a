// Performance model of the ground-source heat pump: linear fits of capacity and power against
// the temperature of the fluid entering from the ground loop, in double precision.
#pragma once

#include <cmath>

#include "Type274Descriptor.h"

namespace zodira::heatpump {

struct HeatPumpOutputs {
    double partLoadRatio;
    double leavingTemperature;
    double capacityToPower;
    double power;
};

// Fit coefficients. Six of them are single-precision numbers widened to double, as the fits
// were made; the results depend on those exact values.
inline constexpr double a1 = 23071.0;
inline constexpr double a0 = 828552.0;
inline constexpr double k = 150.0;
inline constexpr double b1 = static_cast<double>(1.68289f);
inline constexpr double b0 = static_cast<double>(236.22f);
inline constexpr double c0 = 1263529.5;
inline constexpr double c1 = static_cast<double>(9158.413f);
inline constexpr double d2 = static_cast<double>(0.27f);
inline constexpr double d1 = static_cast<double>(3.4199028f);
inline constexpr double d0 = static_cast<double>(125.374405f);
inline constexpr double m = 1000.0;

// The heat-capacity rate of the ground-loop fluid, the one form in which the model uses its two
// parameters.
inline constexpr double capacityRate(double flowRate, double specificHeat) { return specificHeat * flowRate; }

// The four fits against the entering temperature: each branch's capacity and power.
inline constexpr double heatingCapacity(double Tin) { return (a1 * Tin + a0) / k; }
inline constexpr double heatingPower(double Tin) { return b1 * Tin + b0; }
inline constexpr double coolingCapacity(double Tin) { return (c0 - c1 * Tin) / k; }
inline constexpr double coolingPower(double Tin) { return (d2 * (d1 * Tin + d0)) * m; }

// A load of zero or more heats; a negative load, or a NaN, cools. `capacityRate` is the
// heat-capacity rate of the ground-loop fluid. Nothing is validated: a zero capacity, power or
// capacity rate gives the IEEE results of the division.
inline HeatPumpOutputs heatPumpPerformance(double load, double enteringTemperature, double capacityRate) {
    const double Tin = enteringTemperature;
    const double W = capacityRate;
    if (load >= 0.0) {
        const double A = heatingCapacity(Tin);
        const double P = heatingPower(Tin);
        const double R = load / A;
        const double Tout = Tin - (A - R * P) / W;
        return {R, Tout, A / P, P};
    }
    const double C = coolingCapacity(Tin);
    const double P = coolingPower(Tin);
    // std::abs rather than fabs, which mingw-w64's math.h makes an x87 instruction through memory.
    const double R = std::abs(load / C);
    const double Tout = Tin + (R * P + C) / W;
    return {R, Tout, C / P, P};
}

// The model on a unit's arrays, in the order the descriptor gives them: the one way that the
// component and its FMU read the inputs and parameters and write the outputs.
inline void evaluateUnit(const double* inputs, const double* parameters, double* outputs) {
    const auto result = heatPumpPerformance(
        inputs[input::load], inputs[input::enteringTemperature],
        capacityRate(parameters[parameter::flowRate], parameters[parameter::specificHeat]));
    outputs[output::partLoadRatio] = result.partLoadRatio;
    outputs[output::leavingTemperature] = result.leavingTemperature;
    outputs[output::capacityToPower] = result.capacityToPower;
    outputs[output::power] = result.power;
}

}  // namespace zodira::heatpump
