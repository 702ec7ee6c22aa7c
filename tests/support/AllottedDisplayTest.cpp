/*
 * Checks displayFromAllotment alone, without touching the environment: which texts yield a display
 * and what a small buffer does to the result.
 */
#include "tests/support/AllottedDisplay.h"

#include <gtest/gtest.h>

#include <string>

TEST (AllottedDisplay, ReadsTheDisplayFromCTestsAllotment)
{
    const struct
    {
        const char* allotment;
        const char* display;
    } cases[] = {
        { "id:7,slots:1", ":7" }, { "id:12,slots:1", ":12" }, { "id:3", ":3" },
        { "slots:1,id:3", "" },   { "id:,slots:1", "" },      { "", "" },
        { nullptr, "" },
    };

    for (const auto& c : cases)
    {
        char buffer[16];
        EXPECT_EQ (std::string (kzvtest::displayFromAllotment (c.allotment, buffer, sizeof (buffer))), c.display)
            << (c.allotment != nullptr ? c.allotment : "(none)");
    }
}

TEST (AllottedDisplay, RefusesAnIdLongerThanItsBuffer)
{
    // Room for a colon, two digits and the terminator: 12 fills it exactly, while 1234 would need
    // 6 bytes and gives an empty string.
    char buffer[4];
    EXPECT_EQ (std::string (kzvtest::displayFromAllotment ("id:1234,slots:1", buffer, sizeof (buffer))), "");
    EXPECT_EQ (std::string (kzvtest::displayFromAllotment ("id:12,slots:1", buffer, sizeof (buffer))), ":12");
}
