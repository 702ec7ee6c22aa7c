/*
 * Checks that the id ends at the bar: "a|b" gives "a".
 */
#include "params/Parameter.h"

#include <gtest/gtest.h>

TEST (Parameter, Smoke)
{
    Parameter p ("a|b", "", "dB", -18.0, 18.0, 0.0, 1, "", 0);
    EXPECT_EQ (p.getId(), "a");
}
