// Ordinary calls of the loaded library's TYPE274 for a unit of the deck, apart from the run's
// series: the points of the report's performance map.
#pragma once

#include "ReportSink.h"
#include "UnitSession.h"

namespace type274run {

class LibraryProbe : public UnitProbe {
public:
    LibraryProbe(const ComponentExports& library, const UnitDeck& deck) : session_(library, deck) {}
    UnitOutputs outputsAt(double time, const UnitInputs& inputs) override { return session_.step(time, inputs); }

private:
    UnitSession session_;
};

}  // namespace type274run
