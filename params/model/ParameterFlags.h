#pragma once

// Style flags: fixed for a parameter's life and set by whoever creates it.
namespace ParameterStyle
{
enum : int
{
    noRounding = 0x1,          // roundValue and roundToDecimals return their argument
    notAutomatable = 0x4,      // the host adaptor reports it as not automatable
    sampleRateDependent = 0x8, // flagged for every consumer again when the sample rate changes
    noUndo = 0x10,             // the state controller records no undo step for it
    inverted = 0x20,           // the linear mapping runs from maximum (0) to minimum (1)
    notRecalledByPresets = 0x100,
    appliedEveryBlock = 0x200, // on the processor's priority list; a meta parameter for the host
    notStored = 0x400,         // left out of presets, snapshots and the preferences file
    levelGroup = 0x800,        // the level parameters that are reset together
    hostBypass = 0x1000        // its host adaptor is the host's bypass parameter
};
} // namespace ParameterStyle

// Change flags. Bits 0..15 are one bit per consumer: every value change sets all of them and
// each consumer tests and clears only its own. The bits above tell the editors that the
// range, the limits or the default moved, which a value change alone does not reveal.
namespace ParameterChange
{
enum : int
{
    dspPending = 0x1,    // the processor must hand the value to the signal processing
    editorPending = 0x2, // the editor must refresh the bound controls
    hostPending = 0x4,   // the host must be told
    allPending = 0xffff,
    allPendingExceptHost = allPending & ~hostPending, // for changes the editor already reported
    rangeChanged = 0x10000,
    limitsChanged = 0x20000,
    defaultChanged = 0x40000
};
} // namespace ParameterChange
