#pragma once

#include "params/model/Parameter.h"

#include <cstdint>
#include <memory>
#include <vector>

// The placeholder every lookup by an index out of range returns, so no lookup fails: id
// "invalid", range 0..1, in no list. Changing it affects no list and no audio.
extern Parameter invalidParameter;

// Owns a fixed number of parameter slots addressed by index. ParamManager (the product's
// parameters and presets) and GlobalParamList (the maker-wide preferences) derive from it.
class ParamList
{
public:
    explicit ParamList (int count);
    virtual ~ParamList();

    // Stores the parameter at index and takes ownership, deleting the one it replaces. An
    // index out of range does nothing: the caller keeps the parameter. From then on the
    // parameter's dspPending flags advance this list's pending generation.
    virtual void setParameter (int index, Parameter* parameter);

    // The parameter at index, or invalidParameter for an index out of range or a slot that
    // has not been filled.
    Parameter& getParameter (int index) const;

    bool isValidIndex (int index) const noexcept;
    int getNumParameters() const noexcept { return count; }

    // Builds the default ruler of every continuous parameter, in index order up to the first
    // empty slot. Stepped parameters keep their rulers.
    void initialiseRulers();

    // ORs mask into the change flags of every parameter.
    void setChangeFlagsOnAll (int mask);

    // Advanced each time a parameter of the list is flagged dspPending (PendingGeneration says
    // how a scan of the flags may use it). Any thread.
    std::uint64_t getPendingGeneration() const noexcept { return pendingGeneration.read(); }

    // Flags every sampleRateDependent parameter as changed for all consumers, so each value
    // that depends on the rate reaches the signal processing again.
    void flagSampleRateDependent();

private:
    PendingGeneration pendingGeneration;
    std::vector<std::unique_ptr<Parameter>> parameters;
    const int count;

    JUCE_DECLARE_NON_COPYABLE (ParamList)
};
