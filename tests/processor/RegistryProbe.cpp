#include "processor/InstanceRegistry.h"
#include "processor/KestruneAudioProcessor.h"
#include "product/ProductParameters.h"

#include <cstring>

// A stand-in for one plug-in deliverable: a shared library with its own copy of the processor
// code, reachable only through these few C entry points. Everything else in it is hidden.
namespace
{
class ProbeProcessor : public KestruneAudioProcessor
{
public:
    ProbeProcessor()
        : KestruneAudioProcessor (ProductParameters::createParameters(), {},
                                  BusesProperties()
                                      .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                      .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                                  {})
    {
    }

    void applyParameter (int) override {}
};
} // namespace

#define KZV_PROBE_EXPORT extern "C" __attribute__ ((visibility ("default")))

KZV_PROBE_EXPORT void* kzvProbeCreateProcessor()
{
    return new ProbeProcessor();
}

KZV_PROBE_EXPORT void kzvProbeDestroyProcessor (void* processor)
{
    delete static_cast<ProbeProcessor*> (processor);
}

KZV_PROBE_EXPORT int kzvProbeInstanceCount()
{
    return InstanceRegistry::getNumInstances();
}

// Copies the instance name into the buffer, cut to fit.
KZV_PROBE_EXPORT void kzvProbeInstanceName (void* processor, char* buffer, int size)
{
    const auto name = static_cast<ProbeProcessor*> (processor)->getInstanceName();
    name.copyToUTF8 (buffer, (size_t) size);
}
