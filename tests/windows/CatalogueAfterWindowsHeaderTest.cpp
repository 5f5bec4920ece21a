// <windows.h> first, then the kernel's headers.
#include <windows.h>

#include <gtest/gtest.h>

#include "MessageCatalogue.h"
#include "Messages.h"
#include "Typeck.h"
#include "ZodiraFunctions.h"

// The Windows headers define ERROR as a macro for 0, so the kernel's headers are parsed with it
// active: an identifier spelled ERROR there would become 0.
TEST(CatalogueAfterWindowsHeader, TheSystemsErrorStandsAndTheCatalogueIsReached) {
    EXPECT_EQ(ERROR, 0) << "the system's ERROR";
    zodira::INITIALIZEERRORMESSAGES();
    EXPECT_EQ(zodira::catalogueRow(110), "Storage exhausted.");
}
