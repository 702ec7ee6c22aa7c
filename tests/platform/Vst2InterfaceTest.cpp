/*
 * Compares the VST2 header with fixed numbers written out here: the value of each listed name, and
 * the place of each listed field in the shared records. Two tables hold the rows; macros fill one
 * column from the header and the other from a literal, and a loop reports each row that differs by
 * its name. A last step reads the effect's flags from raw memory, as the other side of the
 * interface would. The standard headers come first because the VST2 header is included inside a
 * namespace: a standard header first opened there would put its declarations into Vst2.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// The VST2 interface as JUCE's wrapper and hosting code compile it, inside their namespace: every
// name they use carries its number in the VST 2.4 binary interface, and every record they share
// with a host or a plug-in has VST 2.4's layout. (The plug-in's answers to a host are checked
// through the binary interface alone by the host tests.)
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace
{
// One row of the number table. Both numbers are widened to long long, which holds -2, 0x7fffffff
// and 0x56737450 alike, so a single loop compares names of whatever type the header gives them.
struct Number
{
    // Points at the string literal the macro makes from the name, so it needs no owner.
    const char* name;
    long long value;
    long long vst24;
};

// Writes the name once and uses it twice: VST24 (effOpen, 0) becomes a Number with "effOpen", the
// value of Vst2::effOpen and 0. The brackets round the number keep a row such as 1 << 12 whole
// under its cast. Because Vst2:: is put before the name, a macro that stands for a bare number
// cannot be a row.
#define VST24(name, number)                                 \
    Number                                                  \
    {                                                       \
#name, (long long) Vst2::name, (long long) (number) \
    }
} // namespace

// A host and a plug-in are built apart and agree on nothing but these numbers, so a wrong one
// compiles and then asks for something else: effClose sent as 2 would arrive as effSetProgram.
TEST (Vst2Interface, GivesEveryNameItsVst24Number)
{
    // The numbers have gaps, such as the 5 between audioMasterPinConnected and
    // audioMasterWantMidi. In an enumeration that counts by itself, one entry left out shifts all
    // that follow, which would show here as a run of failing rows starting at the gap. Flags are
    // written as shifts to show their bit; they leave gaps too, from 1 << 3 to 1 << 6 in the time
    // info. A name that the header lacks stops the build instead of failing a row.
    const Number numbers[] = {
        // Host opcodes.
        VST24 (audioMasterAutomate, 0), VST24 (audioMasterVersion, 1), VST24 (audioMasterCurrentId, 2),
        VST24 (audioMasterIdle, 3), VST24 (audioMasterPinConnected, 4), VST24 (audioMasterWantMidi, 6),
        VST24 (audioMasterGetTime, 7), VST24 (audioMasterProcessEvents, 8), VST24 (audioMasterSetTime, 9),
        VST24 (audioMasterTempoAt, 10), VST24 (audioMasterGetNumAutomatableParameters, 11),
        VST24 (audioMasterGetParameterQuantization, 12), VST24 (audioMasterIOChanged, 13),
        VST24 (audioMasterNeedIdle, 14), VST24 (audioMasterSizeWindow, 15), VST24 (audioMasterGetSampleRate, 16),
        VST24 (audioMasterGetBlockSize, 17), VST24 (audioMasterGetInputLatency, 18),
        VST24 (audioMasterGetOutputLatency, 19), VST24 (audioMasterGetPreviousPlug, 20),
        VST24 (audioMasterGetNextPlug, 21), VST24 (audioMasterWillReplaceOrAccumulate, 22),
        VST24 (audioMasterGetCurrentProcessLevel, 23), VST24 (audioMasterGetAutomationState, 24),
        VST24 (audioMasterOfflineStart, 25), VST24 (audioMasterOfflineRead, 26), VST24 (audioMasterOfflineWrite, 27),
        VST24 (audioMasterOfflineGetCurrentPass, 28), VST24 (audioMasterOfflineGetCurrentMetaPass, 29),
        VST24 (audioMasterSetOutputSampleRate, 30), VST24 (audioMasterGetOutputSpeakerArrangement, 31),
        VST24 (audioMasterGetVendorString, 32), VST24 (audioMasterGetProductString, 33),
        VST24 (audioMasterGetVendorVersion, 34), VST24 (audioMasterVendorSpecific, 35), VST24 (audioMasterSetIcon, 36),
        VST24 (audioMasterCanDo, 37), VST24 (audioMasterGetLanguage, 38), VST24 (audioMasterOpenWindow, 39),
        VST24 (audioMasterCloseWindow, 40), VST24 (audioMasterGetDirectory, 41), VST24 (audioMasterUpdateDisplay, 42),
        VST24 (audioMasterBeginEdit, 43), VST24 (audioMasterEndEdit, 44), VST24 (audioMasterOpenFileSelector, 45),
        VST24 (audioMasterCloseFileSelector, 46), VST24 (audioMasterEditFile, 47), VST24 (audioMasterGetChunkFile, 48),
        VST24 (audioMasterGetInputSpeakerArrangement, 49),
        // Effect opcodes.
        VST24 (effOpen, 0), VST24 (effClose, 1), VST24 (effSetProgram, 2), VST24 (effGetProgram, 3),
        VST24 (effSetProgramName, 4), VST24 (effGetProgramName, 5), VST24 (effGetParamLabel, 6),
        VST24 (effGetParamDisplay, 7), VST24 (effGetParamName, 8), VST24 (effSetSampleRate, 10),
        VST24 (effSetBlockSize, 11), VST24 (effMainsChanged, 12), VST24 (effEditGetRect, 13), VST24 (effEditOpen, 14),
        VST24 (effEditClose, 15), VST24 (effEditDraw, 16), VST24 (effEditMouse, 17), VST24 (effEditIdle, 19),
        VST24 (effEditTop, 20), VST24 (effEditSleep, 21), VST24 (effIdentify, 22), VST24 (effGetChunk, 23),
        VST24 (effSetChunk, 24), VST24 (effProcessEvents, 25), VST24 (effCanBeAutomated, 26),
        VST24 (effString2Parameter, 27), VST24 (effGetProgramNameIndexed, 29), VST24 (effConnectInput, 31),
        VST24 (effConnectOutput, 32), VST24 (effGetInputProperties, 33), VST24 (effGetOutputProperties, 34),
        VST24 (effGetPlugCategory, 35), VST24 (effSetSpeakerArrangement, 42), VST24 (effSetBypass, 44),
        VST24 (effGetEffectName, 45), VST24 (effGetVendorString, 47), VST24 (effGetProductString, 48),
        VST24 (effGetVendorVersion, 49), VST24 (effVendorSpecific, 50), VST24 (effCanDo, 51),
        VST24 (effGetTailSize, 52), VST24 (effIdle, 53), VST24 (effKeysRequired, 57), VST24 (effGetVstVersion, 58),
        VST24 (effGetCurrentMidiProgram, 63), VST24 (effBeginSetProgram, 67), VST24 (effEndSetProgram, 68),
        VST24 (effGetSpeakerArrangement, 69), VST24 (effShellGetNextPlugin, 70), VST24 (effStartProcess, 71),
        VST24 (effStopProcess, 72), VST24 (effSetTotalSampleToProcess, 73), VST24 (effSetProcessPrecision, 77),
        VST24 (effGetNumMidiInputChannels, 78), VST24 (effGetNumMidiOutputChannels, 79),
        // Effect flags.
        VST24 (effFlagsHasEditor, 1 << 0), VST24 (effFlagsCanReplacing, 1 << 4), VST24 (effFlagsProgramChunks, 1 << 5),
        VST24 (effFlagsIsSynth, 1 << 8), VST24 (effFlagsNoSoundInStop, 1 << 9),
        VST24 (effFlagsCanDoubleReplacing, 1 << 12),
        // Plug-in categories.
        VST24 (kPlugCategUnknown, 0), VST24 (kPlugCategEffect, 1), VST24 (kPlugCategSynth, 2),
        VST24 (kPlugCategAnalysis, 3), VST24 (kPlugCategMastering, 4), VST24 (kPlugCategSpacializer, 5),
        VST24 (kPlugCategRoomFx, 6), VST24 (kPlugSurroundFx, 7), VST24 (kPlugCategRestoration, 8),
        VST24 (kPlugCategOfflineProcess, 9), VST24 (kPlugCategShell, 10), VST24 (kPlugCategGenerator, 11),
        VST24 (kPlugCategMaxCount, 12),
        // Speaker arrangement types.
        VST24 (kSpeakerArrUserDefined, -2), VST24 (kSpeakerArrEmpty, -1), VST24 (kSpeakerArrMono, 0),
        VST24 (kSpeakerArrStereo, 1), VST24 (kSpeakerArrStereoSurround, 2), VST24 (kSpeakerArrStereoCenter, 3),
        VST24 (kSpeakerArrStereoSide, 4), VST24 (kSpeakerArrStereoCLfe, 5), VST24 (kSpeakerArr30Cine, 6),
        VST24 (kSpeakerArr30Music, 7), VST24 (kSpeakerArr31Cine, 8), VST24 (kSpeakerArr31Music, 9),
        VST24 (kSpeakerArr40Cine, 10), VST24 (kSpeakerArr40Music, 11), VST24 (kSpeakerArr41Cine, 12),
        VST24 (kSpeakerArr41Music, 13), VST24 (kSpeakerArr50, 14), VST24 (kSpeakerArr51, 15),
        VST24 (kSpeakerArr60Cine, 16), VST24 (kSpeakerArr60Music, 17), VST24 (kSpeakerArr61Cine, 18),
        VST24 (kSpeakerArr61Music, 19), VST24 (kSpeakerArr70Cine, 20), VST24 (kSpeakerArr70Music, 21),
        VST24 (kSpeakerArr71Cine, 22), VST24 (kSpeakerArr71Music, 23), VST24 (kSpeakerArr80Cine, 24),
        VST24 (kSpeakerArr80Music, 25), VST24 (kSpeakerArr81Cine, 26), VST24 (kSpeakerArr81Music, 27),
        VST24 (kSpeakerArr102, 28),
        // Speaker types.
        VST24 (kSpeakerM, 0), VST24 (kSpeakerL, 1), VST24 (kSpeakerR, 2), VST24 (kSpeakerC, 3), VST24 (kSpeakerLfe, 4),
        VST24 (kSpeakerLs, 5), VST24 (kSpeakerRs, 6), VST24 (kSpeakerLc, 7), VST24 (kSpeakerRc, 8),
        VST24 (kSpeakerS, 9), VST24 (kSpeakerSl, 10), VST24 (kSpeakerSr, 11), VST24 (kSpeakerTm, 12),
        VST24 (kSpeakerTfl, 13), VST24 (kSpeakerTfc, 14), VST24 (kSpeakerTfr, 15), VST24 (kSpeakerTrl, 16),
        VST24 (kSpeakerTrc, 17), VST24 (kSpeakerTrr, 18), VST24 (kSpeakerLfe2, 19),
        VST24 (kSpeakerUndefined, 0x7fffffff),
        // Time info flags.
        VST24 (kVstTransportChanged, 1 << 0), VST24 (kVstTransportPlaying, 1 << 1),
        VST24 (kVstTransportCycleActive, 1 << 2), VST24 (kVstTransportRecording, 1 << 3),
        VST24 (kVstAutomationWriting, 1 << 6), VST24 (kVstAutomationReading, 1 << 7), VST24 (kVstNanosValid, 1 << 8),
        VST24 (kVstPpqPosValid, 1 << 9), VST24 (kVstTempoValid, 1 << 10), VST24 (kVstBarsValid, 1 << 11),
        VST24 (kVstCyclePosValid, 1 << 12), VST24 (kVstTimeSigValid, 1 << 13), VST24 (kVstSmpteValid, 1 << 14),
        VST24 (kVstClockValid, 1 << 15),
        // SMPTE frame rates.
        VST24 (kVstSmpte24fps, 0), VST24 (kVstSmpte25fps, 1), VST24 (kVstSmpte2997fps, 2), VST24 (kVstSmpte30fps, 3),
        VST24 (kVstSmpte2997dfps, 4), VST24 (kVstSmpte30dfps, 5), VST24 (kVstSmpteFilm16mm, 6),
        VST24 (kVstSmpteFilm35mm, 7), VST24 (kVstSmpte239fps, 10), VST24 (kVstSmpte249fps, 11),
        VST24 (kVstSmpte599fps, 12), VST24 (kVstSmpte60fps, 13),
        // Pin flags, limits, event types, precision, process levels, automation, language, identity.
        VST24 (kVstPinIsActive, 1 << 0), VST24 (kVstPinIsStereo, 1 << 1), VST24 (kVstPinUseSpeaker, 1 << 2),
        VST24 (kVstMaxProgNameLen, 24), VST24 (kVstMaxParamStrLen, 8), VST24 (kVstMaxVendorStrLen, 64),
        VST24 (kVstMaxProductStrLen, 64), VST24 (kVstMaxLabelLen, 64), VST24 (kVstMaxShortLabelLen, 8),
        VST24 (kVstProcessPrecision32, 0), VST24 (kVstProcessPrecision64, 1), VST24 (kVstMidiType, 1),
        VST24 (kVstSysExType, 6), VST24 (kVstProcessLevelUnknown, 0), VST24 (kVstProcessLevelUser, 1),
        VST24 (kVstProcessLevelRealtime, 2), VST24 (kVstProcessLevelOffline, 4), VST24 (kVstAutomationUnsupported, 0),
        VST24 (kVstLangEnglish, 1), VST24 (kEffectMagic, 0x56737450)
    };

    // An expectation and not an assertion, so one run lists every wrong name.
    for (const auto& number : numbers)
        EXPECT_EQ (number.value, number.vst24) << number.name;

    // Stands apart from the table because it is used without Vst2::. A macro knows no namespace,
    // whereas a name declared inside Vst2 would not be found from here.
    EXPECT_EQ (kVstVersion, 2400);
}

#undef VST24

// These records pass between separately built programs as raw memory, so each side finds a field
// by its offset alone. Sizes would not be enough: two fields of the same size that changed places
// would leave the total as it was.
TEST (Vst2Interface, LaysOutTheSharedRecordsAsVst24Does)
{
    // The expected offsets rest on pointers of eight bytes, aligned to eight: dispatcher sits at 8
    // although magic begins at 0. With pointers of four bytes it and the fields after it would lie
    // lower. The test then ends here and is reported as skipped, not as passed.
    if (sizeof (void*) != 8)
        GTEST_SKIP() << "offsets of a 64-bit build";

    // One row of the layout table, for a field or for a whole record; the size of a record takes
    // the place of the offset.
    struct Offset
    {
        const char* field;
        // In bytes, as this build lays the record out.
        std::size_t offset;
        // In bytes, as the binary interface demands; a literal, so it does not move with the
        // header.
        std::size_t vst24;
    };

// The adjoining string literals join into one: AT (ERect, left, 2) becomes an Offset with
// "ERect.left", the offset of left in Vst2::ERect and 2.
#define AT(record, field, number)                                 \
    Offset                                                        \
    {                                                             \
#record "." #field, offsetof(Vst2::record, field), number \
    }
// The size takes in what lies behind the last field listed: noteOffVelocity is at 29, yet a
// VstMidiEvent has 32 bytes. It matters where one side allocates a record and the other clears it:
// were VstPinProperties larger here than the 128 bytes a host set aside, clearing it would write
// past the end.
#define SIZE(record, number)                             \
    Offset                                               \
    {                                                    \
        "sizeof " #record, sizeof (Vst2::record), number \
    }

    // Offsets jump where padding or a field without a row lies between two entries: events begins
    // at 16 although numEvents is at 0. The four fields of ERect lie two bytes apart and fill 8
    // bytes. The speaker arrangement is a head of 8 bytes and eight speakers of 112 bytes each,
    // 904 in all, so a wrong size of a single speaker would show in both records.
    const Offset offsets[] = {
        // The effect record: the plug-in fills it, the host reads it.
        AT (AEffect, magic, 0),
        AT (AEffect, dispatcher, 8),
        AT (AEffect, process, 16),
        AT (AEffect, setParameter, 24),
        AT (AEffect, getParameter, 32),
        AT (AEffect, numPrograms, 40),
        AT (AEffect, numParams, 44),
        AT (AEffect, numInputs, 48),
        AT (AEffect, numOutputs, 52),
        AT (AEffect, flags, 56),
        AT (AEffect, resvd1, 64),
        AT (AEffect, resvd2, 72),
        AT (AEffect, initialDelay, 80),
        AT (AEffect, object, 96),
        AT (AEffect, user, 104),
        AT (AEffect, uniqueID, 112),
        AT (AEffect, version, 116),
        AT (AEffect, processReplacing, 120),
        AT (AEffect, processDoubleReplacing, 128),

        // Pin properties: the host allocates them, the plug-in may clear all of them.
        AT (VstPinProperties, label, 0),
        AT (VstPinProperties, flags, 64),
        AT (VstPinProperties, arrangementType, 68),
        AT (VstPinProperties, shortLabel, 72),
        SIZE (VstPinProperties, 128),

        // Time info: the host fills it, the plug-in reads it.
        AT (VstTimeInfo, samplePos, 0),
        AT (VstTimeInfo, sampleRate, 8),
        AT (VstTimeInfo, nanoSeconds, 16),
        AT (VstTimeInfo, ppqPos, 24),
        AT (VstTimeInfo, tempo, 32),
        AT (VstTimeInfo, barStartPos, 40),
        AT (VstTimeInfo, cycleStartPos, 48),
        AT (VstTimeInfo, cycleEndPos, 56),
        AT (VstTimeInfo, timeSigNumerator, 64),
        AT (VstTimeInfo, timeSigDenominator, 68),
        AT (VstTimeInfo, smpteOffset, 72),
        AT (VstTimeInfo, smpteFrameRate, 76),
        AT (VstTimeInfo, samplesToNextClock, 80),
        AT (VstTimeInfo, flags, 84),
        SIZE (VstTimeInfo, 88),

        // Events, in both directions.
        AT (VstEvents, numEvents, 0),
        AT (VstEvents, events, 16),
        AT (VstMidiEvent, type, 0),
        AT (VstMidiEvent, byteSize, 4),
        AT (VstMidiEvent, deltaFrames, 8),
        AT (VstMidiEvent, flags, 12),
        AT (VstMidiEvent, noteLength, 16),
        AT (VstMidiEvent, noteOffset, 20),
        AT (VstMidiEvent, midiData, 24),
        AT (VstMidiEvent, detune, 28),
        AT (VstMidiEvent, noteOffVelocity, 29),
        SIZE (VstMidiEvent, 32),
        AT (VstMidiSysexEvent, dumpBytes, 16),
        AT (VstMidiSysexEvent, resvd1, 24),
        AT (VstMidiSysexEvent, sysexDump, 32),
        AT (VstMidiSysexEvent, resvd2, 40),
        SIZE (VstMidiSysexEvent, 48),

        // Speaker arrangements, as JUCE allocates and indexes them.
        AT (VstSpeakerProperties, azimuth, 0),
        AT (VstSpeakerProperties, name, 16),
        AT (VstSpeakerProperties, type, 80),
        SIZE (VstSpeakerProperties, 112),
        AT (VstSpeakerArrangement, type, 0),
        AT (VstSpeakerArrangement, numChannels, 4),
        AT (VstSpeakerArrangement, speakers, 8),
        SIZE (VstSpeakerArrangement, 8 + 8 * 112),

        // The editor's rectangle.
        AT (ERect, top, 0),
        AT (ERect, left, 2),
        AT (ERect, bottom, 4),
        AT (ERect, right, 6),
        SIZE (ERect, 8),
    };

#undef AT
#undef SIZE

    // Goes on after a mismatch as well: one field of the wrong size moves those behind it, and the
    // first failing row of a record points to the cause.
    for (const auto& offset : offsets)
        EXPECT_EQ (offset.offset, offset.vst24) << offset.field;

    // The flags are a 32-bit field on every platform; FST widens it to a pointer, whose low half
    // (on this little-endian machine) is the field itself.
    Vst2::AEffect effect {};
    // The record was zeroed above, so this is the only bit that can turn up in the bytes read
    // below.
    effect.flags = Vst2::effFlagsCanReplacing;
    std::int32_t flags = 0;
    // Reads four bytes at 56, the offset the table gives for flags, just as a program with a
    // 32-bit field there would. Copying the bytes avoids reading the field through a pointer to
    // another type, which the language does not allow.
    std::memcpy (&flags, reinterpret_cast<const char*> (&effect) + 56, sizeof (flags));
    // The bit arrives as 16, the bytes 10 00 00 00. On a big-endian machine a field widened to
    // eight bytes would have its low half at 60, and this would read 0.
    EXPECT_EQ (flags, 1 << 4);
}
