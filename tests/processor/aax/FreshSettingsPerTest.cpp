#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The compatibility settings are process-wide and follow the settings file at each construction:
// every test starts without a settings file, so none inherits what an earlier test wrote, whether
// the tests run one per process or all in one.
struct FreshSettingsPerTest : testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override { processorTest::settingsFile().deleteFile(); }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append (new FreshSettingsPerTest());
    return true;
}();
} // namespace
