// Protocol records as tests, benchmarks and fuzz targets hold them: arrays of ZODIRA_INFO_LENGTH
// elements, read and written through the named view of the public header.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "type274.h"

using InfoElements = std::array<std::int32_t, ZODIRA_INFO_LENGTH>;

// The named view of a record held in an array.
constexpr zodira::InfoRecord named(InfoElements& elements) { return zodira::InfoRecord(elements.data()); }

// A record with the elements given and every other element 0.
constexpr InfoElements infoWith(std::initializer_list<std::pair<ZodiraInfoElement, std::int32_t>> elements) {
    InfoElements record{};
    for (const auto& [element, value] : elements) named(record)[element] = value;
    return record;
}

// Unit `unit` of TYPE `type` as a deck that fits the heat pump gives it (2 inputs, 2 parameters,
// no derivative), with the 4 outputs the component declares, on a call of `kind`.
constexpr InfoElements heatPumpUnit(std::int32_t kind, std::int32_t unit = 5, std::int32_t type = 274) {
    return infoWith({{ZODIRA_INFO_UNIT_NUMBER, unit},
                     {ZODIRA_INFO_TYPE_NUMBER, type},
                     {ZODIRA_INFO_INPUTS, 2},
                     {ZODIRA_INFO_PARAMETERS, 2},
                     {ZODIRA_INFO_DERIVATIVES, 0},
                     {ZODIRA_INFO_OUTPUTS, 4},
                     {ZODIRA_INFO_CALL_KIND, kind}});
}
