// The message blocks that the type and link checkers' reports become at time 0 (the store as
// loaded), built on the reporter tests' line helpers.
#pragma once

#include <string>
#include <vector>

#include "MessagesAbiTest.h"

inline const std::string row104 =
    "The ZODIRA processor has reported that a subroutine was called that has not been found in the available "
    "ZODIRA libraries.";
inline const std::string row105 =
    "A TYPE was called in the ZODIRA input file but was either not linked into vododo.dll or was not found in an "
    "external dll. A dummy subroutine was called in its place. Please link the TYPE or remove it from the input "
    "file";

// The origin lines of a block: a number of 0 or less names no unit or type.
inline std::string originUnitLine(int unit) { return unit > 0 ? unitLine(unit) : noUnit; }
inline std::string originTypeLine(int type) { return type > 0 ? typeLine(type) : noType; }

inline Lines catalogueBlock(const std::string& header, int unit, int type, int code, const std::string& row,
                            const std::string& reported) {
    return {header, originUnitLine(unit), originTypeLine(type), catalogueLine(code, row), reportedLine(reported)};
}

inline Lines freeTextBlock(const std::string& header, int unit, int type, const std::string& text) {
    return {header, originUnitLine(unit), originTypeLine(type), messageLine(text)};
}

// The type checker's fatal report, for unit 5 of TYPE 274 unless told otherwise.
inline Lines typeCheckBlock(const std::string& reported, int unit = 5, int type = 274) {
    return catalogueBlock(fatalAtZero, unit, type, 103, row103, reported);
}

// Tests of the checkers: the reports of a test, block by block, in the listing and log files.
class CheckerTest : public MessagesTest {
protected:
    void expectReports(const std::vector<Lines>& reports) const {
        EXPECT_EQ(listingLines(), inListing(reports));
        EXPECT_EQ(logLines(), inLog(reports));
    }
};
