// Fixture of the reporter's tests against the store directly: a scratch working directory (where
// the log goes) and the listing sent to unit 7 on the file listing.txt there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileUnits.h"
#include "ScratchDirectory.h"
#include "ZodiraData.h"

using Lines = std::vector<std::string>;

class ReporterTest : public ::testing::Test {
protected:
    static constexpr std::int32_t listingUnit = 7;

    ReporterTest() {
        zodira::LISTING_LU = listingUnit;
        zodira::platform::openUnit(listingUnit, "listing.txt", zodira::platform::OpenStatus::unknown);
    }

    static Lines lines(const std::filesystem::path& file) { return readLines(file); }
    static Lines listing() { return lines("listing.txt"); }

    ScratchDirectory scratch;
};
