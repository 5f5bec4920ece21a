// Ordinary calls of the loaded library's TYPE274 for a unit of the deck, apart from the run's
// series: the points of the report's performance map.
#pragma once

#include "ComponentLibrary.h"
#include "ReportSink.h"

namespace type274run {

class LibraryProbe : public UnitProbe {
public:
    LibraryProbe(const ComponentExports& library, const UnitDeck& deck) : library_(library), deck_(deck) {}
    std::array<double, zodira::heatpump::outputs.size()> outputsAt(
        double time, const std::array<double, zodira::heatpump::inputs.size()>& inputs) override;

private:
    const ComponentExports& library_;
    UnitDeck deck_;
};

}  // namespace type274run
