// A run of the unit through a series, feeding every result sink step by step.
#pragma once

#include <span>

#include "ComponentLibrary.h"
#include "ResultSink.h"
#include "RunError.h"
#include "Series.h"

namespace type274run {

// Asks the protocol version, initialises the unit, calls it for every step of the series and
// writes the closing summary of the log, telling each sink, in order, the setting, every step
// and the end. Returns completed, or errorsReported when the library counted errors.
ExitStatus simulate(const ComponentLibrary& library, const UnitDeck& deck, const Series& series,
                    std::span<ResultSink* const> sinks);

}  // namespace type274run
