// A run of the unit through a series: the driver that computes everything the products show
// and tells each product the setting, every step and the run's record.
#pragma once

#include <span>

#include "ComponentLibrary.h"
#include "ResultSink.h"
#include "Series.h"

namespace type274run {

// Asks the protocol version, initialises the unit and calls it for every step of the series as
// it is read,
// gathering the run's statistics; computes the performance map when a product shows it; then
// writes the closing summary of the log and gives every product the run's record, which it
// returns.
RunRecord simulate(const ComponentLibrary& library, const UnitDeck& deck, Series& series,
                   std::span<ResultSink* const> products);

}  // namespace type274run
