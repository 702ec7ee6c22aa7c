#include <pluginterfaces/vst2.x/aeffectx.h>

#include <gtest/gtest.h>

#include <cstddef>

// The VST2 records the plug-in and JUCE's hosting exchange, as the interface shim declares
// them, must have VST 2.4's layout: a host hands a plug-in the whole record and the plug-in
// may write all of it.
TEST (Vst2Interface, PinPropertiesAreTheWhole128ByteRecord)
{
    EXPECT_EQ (offsetof (VstPinProperties, flags), 64u);
    EXPECT_EQ (offsetof (VstPinProperties, arrangementType), 68u);
    EXPECT_EQ (offsetof (VstPinProperties, shortLabel), 72u);
    EXPECT_EQ (sizeof (VstPinProperties), 128u);
}
