// The kernel's headers first, then <windows.h>.
#include <gtest/gtest.h>

#include "MessageCatalogue.h"
#include "Messages.h"
#include "Typeck.h"
#include "ZodiraFunctions.h"

#include <windows.h>

// Here the macro arrives after the kernel's headers are parsed, so ERROR in this body must still
// expand to the system's 0, whatever they declared.
TEST(CatalogueBeforeWindowsHeader, TheSystemsErrorStandsAndTheCatalogueIsReached) {
    EXPECT_EQ(ERROR, 0) << "the system's ERROR";
    zodira::INITIALIZEERRORMESSAGES();
    EXPECT_EQ(zodira::catalogueRow(1000), "Error message not available");
}
