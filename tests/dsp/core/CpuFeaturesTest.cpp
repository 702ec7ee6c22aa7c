/*
 * Checks how the KZV_FORCE_SSE2 variable and the processor's abilities combine into the answers of
 * cpuHasAvx2Fma and cpuHasAvx512, and that a later change of the variable has no effect.
 */
#include "dsp/core/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace kzv::dsp;

namespace
{
const char* const forceVariable = "KZV_FORCE_SSE2";
}

// Also runs with KZV_FORCE_SSE2=1 in the environment (tests/dsp/CMakeLists.txt), where the
// answer must be the baseline on any processor.
TEST (CpuFeatures, FollowsTheProcessorUnlessTheBaselineIsForced)
{
    const bool forced = forcesBaseline (std::getenv (forceVariable));
    EXPECT_EQ (cpuHasAvx2Fma(), processorHasAvx2Fma() && ! forced);
    EXPECT_EQ (cpuHasAvx512(), cpuHasAvx2Fma() && processorHasAvx512());

    if (forced)
    {
        EXPECT_FALSE (cpuHasAvx2Fma());
        EXPECT_FALSE (cpuHasAvx512());
    }
}

TEST (CpuFeatures, OnlyEmptyOrZeroLeavesTheChoiceToTheProcessor)
{
    const struct
    {
        const char* value;
        // The text is not read as a number: "00" forces the baseline although "0" does not.
        bool forces;
    } cases[] = { { nullptr, false }, { "", false }, { "0", false }, { "1", true }, { "yes", true }, { "00", true } };

    for (const auto& c : cases)
        EXPECT_EQ (forcesBaseline (c.value), c.forces) << (c.value != nullptr ? c.value : "(unset)");
}

TEST (CpuFeatures, TheAnswerIsFixedAtStartUp)
{
    const bool before = cpuHasAvx2Fma();
    const char* old = std::getenv (forceVariable);
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old != nullptr ? old : "";

    // Flipping the variable later changes nothing.
    setenv (forceVariable, forcesBaseline (old) ? "0" : "1", 1);
    EXPECT_EQ (cpuHasAvx2Fma(), before);

    // Unset and empty are different states, so the variable is removed again if it was absent
    // before.
    if (old != nullptr)
        setenv (forceVariable, saved.c_str(), 1);
    else
        unsetenv (forceVariable);
}
