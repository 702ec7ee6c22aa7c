#include "tests/processor/ProcessorTestSupport.h"
#include "tests/processor/aax/AaxTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The compatibility flags are process-wide, set by each construction from the settings file and
// kept when a key is missing: every test starts from a file with both off, so none inherits what
// an earlier test wrote, whether the tests run one per process or all in one.
struct FreshSettingsPerTest : testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override
    {
        aaxTest::writeAaxSettings ("0", "0");
        const TestProcessor reader;
    }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append (new FreshSettingsPerTest());
    return true;
}();
} // namespace
