/*
 * Swaps names in and out around a single include. While FST's header is read, macros turn each
 * listed name into a throwaway one; the macros are then undefined, and constants, enumerators and
 * structs are declared under the real names. Code that includes this header gets these
 * declarations for the listed names and FST's for the rest. The order define, include, undefine,
 * declare has to hold, and FST's header must not come earlier in the same source file, since it
 * would then have declared the names without the renaming.
 */
#pragma once

// Maps the VST2 interface header that JUCE's wrapper and hosting code include to the free FST
// headers, mending what FST leaves unknown. The plug-in and every host built here compile against
// this one file, so a wrong number would go unnoticed between them and only a real VST 2.4 host
// would meet it: each name below is renamed out of FST's way and declared again with its value
// in the VST 2.4 binary interface.
//
// - Numbers FST does not know it declares as placeholders (100000 plus its line number for
//   opcodes and constants, 0 for flags).
// - FST's string limits for vendor and product are twice VST 2.4's, and its program name limit
//   one more.
// - FST declares the speaker arrangement with a flexible speaker array, while JUCE allocates
//   and indexes it as eight entries.
// - FST's pin properties lack the reserved tail a VST 2.4 plug-in may clear, its time info puts
//   the SMPTE fields after the flags instead of before the clock, and its MIDI events give the
//   note length and offset the wrong width.
//
// Everything else JUCE uses from FST carries its VST 2.4 value and layout already.

// Host opcodes.
#define audioMasterIdle fstPlaceholder_audioMasterIdle
// Each macro needs two partners further down: an #undef after the include and a new declaration.
// Without the macro, FST's own audioMasterPinConnected would clash with the constant below;
// without the #undef, the constant would itself be renamed to
// fstPlaceholder_audioMasterPinConnected and clash with FST's. Without the new declaration, code
// that uses the name would not compile.
#define audioMasterPinConnected fstPlaceholder_audioMasterPinConnected
#define audioMasterSetTime fstPlaceholder_audioMasterSetTime
#define audioMasterGetNumAutomatableParameters fstPlaceholder_audioMasterGetNumAutomatableParameters
#define audioMasterGetParameterQuantization fstPlaceholder_audioMasterGetParameterQuantization
#define audioMasterIOChanged fstPlaceholder_audioMasterIOChanged
#define audioMasterNeedIdle fstPlaceholder_audioMasterNeedIdle
#define audioMasterGetInputLatency fstPlaceholder_audioMasterGetInputLatency
#define audioMasterGetOutputLatency fstPlaceholder_audioMasterGetOutputLatency
#define audioMasterGetPreviousPlug fstPlaceholder_audioMasterGetPreviousPlug
#define audioMasterGetNextPlug fstPlaceholder_audioMasterGetNextPlug
#define audioMasterWillReplaceOrAccumulate fstPlaceholder_audioMasterWillReplaceOrAccumulate
#define audioMasterGetAutomationState fstPlaceholder_audioMasterGetAutomationState
#define audioMasterOfflineStart fstPlaceholder_audioMasterOfflineStart
#define audioMasterOfflineRead fstPlaceholder_audioMasterOfflineRead
#define audioMasterOfflineWrite fstPlaceholder_audioMasterOfflineWrite
#define audioMasterOfflineGetCurrentPass fstPlaceholder_audioMasterOfflineGetCurrentPass
#define audioMasterOfflineGetCurrentMetaPass fstPlaceholder_audioMasterOfflineGetCurrentMetaPass
#define audioMasterSetOutputSampleRate fstPlaceholder_audioMasterSetOutputSampleRate
#define audioMasterGetOutputSpeakerArrangement fstPlaceholder_audioMasterGetOutputSpeakerArrangement
#define audioMasterVendorSpecific fstPlaceholder_audioMasterVendorSpecific
#define audioMasterSetIcon fstPlaceholder_audioMasterSetIcon
#define audioMasterGetLanguage fstPlaceholder_audioMasterGetLanguage
#define audioMasterOpenWindow fstPlaceholder_audioMasterOpenWindow
#define audioMasterCloseWindow fstPlaceholder_audioMasterCloseWindow
#define audioMasterGetDirectory fstPlaceholder_audioMasterGetDirectory
#define audioMasterUpdateDisplay fstPlaceholder_audioMasterUpdateDisplay
#define audioMasterOpenFileSelector fstPlaceholder_audioMasterOpenFileSelector
#define audioMasterCloseFileSelector fstPlaceholder_audioMasterCloseFileSelector
#define audioMasterEditFile fstPlaceholder_audioMasterEditFile
#define audioMasterGetChunkFile fstPlaceholder_audioMasterGetChunkFile
#define audioMasterGetInputSpeakerArrangement fstPlaceholder_audioMasterGetInputSpeakerArrangement

// Effect opcodes.
#define effEditDraw fstPlaceholder_effEditDraw
#define effEditMouse fstPlaceholder_effEditMouse
#define effEditTop fstPlaceholder_effEditTop
#define effEditSleep fstPlaceholder_effEditSleep
#define effConnectInput fstPlaceholder_effConnectInput
#define effConnectOutput fstPlaceholder_effConnectOutput
#define effSetBypass fstPlaceholder_effSetBypass
#define effGetTailSize fstPlaceholder_effGetTailSize
#define effIdle fstPlaceholder_effIdle
#define effKeysRequired fstPlaceholder_effKeysRequired
#define effBeginSetProgram fstPlaceholder_effBeginSetProgram
#define effEndSetProgram fstPlaceholder_effEndSetProgram
#define effGetNumMidiInputChannels fstPlaceholder_effGetNumMidiInputChannels
#define effGetNumMidiOutputChannels fstPlaceholder_effGetNumMidiOutputChannels

// Speaker arrangement types.
#define kSpeakerArrStereoSurround fstPlaceholder_kSpeakerArrStereoSurround
#define kSpeakerArrStereoCenter fstPlaceholder_kSpeakerArrStereoCenter
#define kSpeakerArrStereoSide fstPlaceholder_kSpeakerArrStereoSide
#define kSpeakerArrStereoCLfe fstPlaceholder_kSpeakerArrStereoCLfe
#define kSpeakerArr30Cine fstPlaceholder_kSpeakerArr30Cine
#define kSpeakerArr30Music fstPlaceholder_kSpeakerArr30Music
#define kSpeakerArr31Cine fstPlaceholder_kSpeakerArr31Cine
#define kSpeakerArr31Music fstPlaceholder_kSpeakerArr31Music
#define kSpeakerArr40Cine fstPlaceholder_kSpeakerArr40Cine
#define kSpeakerArr40Music fstPlaceholder_kSpeakerArr40Music
#define kSpeakerArr41Cine fstPlaceholder_kSpeakerArr41Cine
#define kSpeakerArr41Music fstPlaceholder_kSpeakerArr41Music
#define kSpeakerArr50 fstPlaceholder_kSpeakerArr50
#define kSpeakerArr51 fstPlaceholder_kSpeakerArr51
#define kSpeakerArr60Cine fstPlaceholder_kSpeakerArr60Cine
#define kSpeakerArr60Music fstPlaceholder_kSpeakerArr60Music
#define kSpeakerArr61Cine fstPlaceholder_kSpeakerArr61Cine
#define kSpeakerArr61Music fstPlaceholder_kSpeakerArr61Music
#define kSpeakerArr70Cine fstPlaceholder_kSpeakerArr70Cine
#define kSpeakerArr70Music fstPlaceholder_kSpeakerArr70Music
#define kSpeakerArr71Cine fstPlaceholder_kSpeakerArr71Cine
#define kSpeakerArr71Music fstPlaceholder_kSpeakerArr71Music
#define kSpeakerArr80Cine fstPlaceholder_kSpeakerArr80Cine
#define kSpeakerArr80Music fstPlaceholder_kSpeakerArr80Music
#define kSpeakerArr81Cine fstPlaceholder_kSpeakerArr81Cine
#define kSpeakerArr81Music fstPlaceholder_kSpeakerArr81Music

// Speaker types.
#define kSpeakerC fstPlaceholder_kSpeakerC
#define kSpeakerLfe fstPlaceholder_kSpeakerLfe
#define kSpeakerLs fstPlaceholder_kSpeakerLs
#define kSpeakerRs fstPlaceholder_kSpeakerRs
#define kSpeakerLc fstPlaceholder_kSpeakerLc
#define kSpeakerRc fstPlaceholder_kSpeakerRc
#define kSpeakerS fstPlaceholder_kSpeakerS
#define kSpeakerSl fstPlaceholder_kSpeakerSl
#define kSpeakerSr fstPlaceholder_kSpeakerSr
#define kSpeakerTm fstPlaceholder_kSpeakerTm
#define kSpeakerTfl fstPlaceholder_kSpeakerTfl
#define kSpeakerTfc fstPlaceholder_kSpeakerTfc
#define kSpeakerTfr fstPlaceholder_kSpeakerTfr
#define kSpeakerTrl fstPlaceholder_kSpeakerTrl
#define kSpeakerTrc fstPlaceholder_kSpeakerTrc
#define kSpeakerTrr fstPlaceholder_kSpeakerTrr
#define kSpeakerLfe2 fstPlaceholder_kSpeakerLfe2
#define kSpeakerUndefined fstPlaceholder_kSpeakerUndefined

// Time info flags, pin flags, SMPTE frame rates, process level, language.
#define kVstAutomationWriting fstPlaceholder_kVstAutomationWriting
// A flag left at FST's placeholder 0 would fail silently: flags | 0 sets nothing and flags & 0 is
// always zero, so a test for it could never succeed.
#define kVstAutomationReading fstPlaceholder_kVstAutomationReading
#define kVstPinIsActive fstPlaceholder_kVstPinIsActive
#define kVstPinIsStereo fstPlaceholder_kVstPinIsStereo
#define kVstPinUseSpeaker fstPlaceholder_kVstPinUseSpeaker
#define kVstSmpte24fps fstPlaceholder_kVstSmpte24fps
#define kVstSmpte25fps fstPlaceholder_kVstSmpte25fps
#define kVstSmpte2997fps fstPlaceholder_kVstSmpte2997fps
#define kVstSmpte30fps fstPlaceholder_kVstSmpte30fps
#define kVstSmpte2997dfps fstPlaceholder_kVstSmpte2997dfps
#define kVstSmpte30dfps fstPlaceholder_kVstSmpte30dfps
#define kVstSmpteFilm16mm fstPlaceholder_kVstSmpteFilm16mm
#define kVstSmpteFilm35mm fstPlaceholder_kVstSmpteFilm35mm
#define kVstSmpte239fps fstPlaceholder_kVstSmpte239fps
#define kVstSmpte249fps fstPlaceholder_kVstSmpte249fps
#define kVstSmpte599fps fstPlaceholder_kVstSmpte599fps
#define kVstSmpte60fps fstPlaceholder_kVstSmpte60fps
#define kVstProcessLevelUser fstPlaceholder_kVstProcessLevelUser
#define kVstLangEnglish fstPlaceholder_kVstLangEnglish

// String limits FST sets too large.
#define kVstMaxProgNameLen fstOversized_kVstMaxProgNameLen
// The limits matter wherever text is copied by them: with FST's 128 for the vendor, a plug-in
// could write up to 64 bytes past the end of a host's 64-byte buffer.
#define kVstMaxVendorStrLen fstOversized_kVstMaxVendorStrLen
#define kVstMaxProductStrLen fstOversized_kVstMaxProductStrLen

// Structures FST lays out otherwise.
#define VstSpeakerArrangement FstFlexibleSpeakerArrangement
// The macro also renames the uses of the struct inside FST's header, so whatever FST declares with
// it keeps referring to FST's own layout. The struct declared below under the real name is a
// separate type, and a pointer to one does not convert to a pointer to the other without a cast.
#define VstPinProperties FstShortPinProperties
#define VstTimeInfo FstReorderedTimeInfo
#define VstMidiEvent FstReshapedMidiEvent
#define VstMidiSysexEvent FstWideSysexEvent

// Has to be set before the include, because FST's header can react only to macros that exist when
// it is read.
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/aeffect.h>

#undef audioMasterIdle
#undef audioMasterPinConnected
#undef audioMasterSetTime
#undef audioMasterGetNumAutomatableParameters
#undef audioMasterGetParameterQuantization
#undef audioMasterIOChanged
#undef audioMasterNeedIdle
#undef audioMasterGetInputLatency
#undef audioMasterGetOutputLatency
#undef audioMasterGetPreviousPlug
#undef audioMasterGetNextPlug
#undef audioMasterWillReplaceOrAccumulate
#undef audioMasterGetAutomationState
#undef audioMasterOfflineStart
#undef audioMasterOfflineRead
#undef audioMasterOfflineWrite
#undef audioMasterOfflineGetCurrentPass
#undef audioMasterOfflineGetCurrentMetaPass
#undef audioMasterSetOutputSampleRate
#undef audioMasterGetOutputSpeakerArrangement
#undef audioMasterVendorSpecific
#undef audioMasterSetIcon
#undef audioMasterGetLanguage
#undef audioMasterOpenWindow
#undef audioMasterCloseWindow
#undef audioMasterGetDirectory
#undef audioMasterUpdateDisplay
#undef audioMasterOpenFileSelector
#undef audioMasterCloseFileSelector
#undef audioMasterEditFile
#undef audioMasterGetChunkFile
#undef audioMasterGetInputSpeakerArrangement

#undef effEditDraw
#undef effEditMouse
#undef effEditTop
#undef effEditSleep
#undef effConnectInput
#undef effConnectOutput
#undef effSetBypass
#undef effGetTailSize
#undef effIdle
#undef effKeysRequired
#undef effBeginSetProgram
#undef effEndSetProgram
#undef effGetNumMidiInputChannels
#undef effGetNumMidiOutputChannels

#undef kSpeakerArrStereoSurround
#undef kSpeakerArrStereoCenter
#undef kSpeakerArrStereoSide
#undef kSpeakerArrStereoCLfe
#undef kSpeakerArr30Cine
#undef kSpeakerArr30Music
#undef kSpeakerArr31Cine
#undef kSpeakerArr31Music
#undef kSpeakerArr40Cine
#undef kSpeakerArr40Music
#undef kSpeakerArr41Cine
#undef kSpeakerArr41Music
#undef kSpeakerArr50
#undef kSpeakerArr51
#undef kSpeakerArr60Cine
#undef kSpeakerArr60Music
#undef kSpeakerArr61Cine
#undef kSpeakerArr61Music
#undef kSpeakerArr70Cine
#undef kSpeakerArr70Music
#undef kSpeakerArr71Cine
#undef kSpeakerArr71Music
#undef kSpeakerArr80Cine
#undef kSpeakerArr80Music
#undef kSpeakerArr81Cine
#undef kSpeakerArr81Music

#undef kSpeakerC
#undef kSpeakerLfe
#undef kSpeakerLs
#undef kSpeakerRs
#undef kSpeakerLc
#undef kSpeakerRc
#undef kSpeakerS
#undef kSpeakerSl
#undef kSpeakerSr
#undef kSpeakerTm
#undef kSpeakerTfl
#undef kSpeakerTfc
#undef kSpeakerTfr
#undef kSpeakerTrl
#undef kSpeakerTrc
#undef kSpeakerTrr
#undef kSpeakerLfe2
#undef kSpeakerUndefined

#undef kVstAutomationWriting
#undef kVstAutomationReading
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker
#undef kVstSmpte24fps
#undef kVstSmpte25fps
#undef kVstSmpte2997fps
#undef kVstSmpte30fps
#undef kVstSmpte2997dfps
#undef kVstSmpte30dfps
#undef kVstSmpteFilm16mm
#undef kVstSmpteFilm35mm
#undef kVstSmpte239fps
#undef kVstSmpte249fps
#undef kVstSmpte599fps
#undef kVstSmpte60fps
#undef kVstProcessLevelUser
#undef kVstLangEnglish

#undef kVstMaxProgNameLen
#undef kVstMaxVendorStrLen
#undef kVstMaxProductStrLen

#undef VstSpeakerArrangement
#undef VstPinProperties
#undef VstTimeInfo
#undef VstMidiEvent
#undef VstMidiSysexEvent

// The values keep the type of FST's enumeration where it has a name (some code stores them in
// it), and are plain enumerators where FST's has none.

// Host opcodes: what the plug-in asks of its host.
constexpr AudioMasterOpcodesX audioMasterIdle = AudioMasterOpcodesX (3);
// A constexpr at namespace scope has internal linkage, so many source files can include this
// header without duplicate definitions, and the constants can serve as case labels in a
// dispatcher's switch.
constexpr AudioMasterOpcodesX audioMasterPinConnected = AudioMasterOpcodesX (4);
// A gap in the numbering, such as the one from 4 to 9, does not mean that the numbers between are
// free. Only the opcodes renamed above are declared again here; those FST already knows keep its
// declaration.
constexpr AudioMasterOpcodesX audioMasterSetTime = AudioMasterOpcodesX (9);
constexpr AudioMasterOpcodesX audioMasterGetNumAutomatableParameters = AudioMasterOpcodesX (11);
constexpr AudioMasterOpcodesX audioMasterGetParameterQuantization = AudioMasterOpcodesX (12);
// Sent when the plug-in's channel counts or its latency have changed, so that the host reads them
// again.
constexpr AudioMasterOpcodesX audioMasterIOChanged = AudioMasterOpcodesX (13);
// With this the plug-in asks for effIdle calls, so it belongs together with effect opcode 53
// below.
constexpr AudioMasterOpcodesX audioMasterNeedIdle = AudioMasterOpcodesX (14);
constexpr AudioMasterOpcodesX audioMasterGetInputLatency = AudioMasterOpcodesX (18);
constexpr AudioMasterOpcodesX audioMasterGetOutputLatency = AudioMasterOpcodesX (19);
constexpr AudioMasterOpcodesX audioMasterGetPreviousPlug = AudioMasterOpcodesX (20);
constexpr AudioMasterOpcodesX audioMasterGetNextPlug = AudioMasterOpcodesX (21);
constexpr AudioMasterOpcodesX audioMasterWillReplaceOrAccumulate = AudioMasterOpcodesX (22);
constexpr AudioMasterOpcodesX audioMasterGetAutomationState = AudioMasterOpcodesX (24);
constexpr AudioMasterOpcodesX audioMasterOfflineStart = AudioMasterOpcodesX (25);
constexpr AudioMasterOpcodesX audioMasterOfflineRead = AudioMasterOpcodesX (26);
constexpr AudioMasterOpcodesX audioMasterOfflineWrite = AudioMasterOpcodesX (27);
constexpr AudioMasterOpcodesX audioMasterOfflineGetCurrentPass = AudioMasterOpcodesX (28);
constexpr AudioMasterOpcodesX audioMasterOfflineGetCurrentMetaPass = AudioMasterOpcodesX (29);
constexpr AudioMasterOpcodesX audioMasterSetOutputSampleRate = AudioMasterOpcodesX (30);
// Asks about the output side; the matching request for the input side is 49, at the end of this
// list, and not a neighbouring number. The answer is a pointer to a VstSpeakerArrangement carried
// in the return value, so both sides must agree on the layout of that struct.
constexpr AudioMasterOpcodesX audioMasterGetOutputSpeakerArrangement = AudioMasterOpcodesX (31);
constexpr AudioMasterOpcodesX audioMasterVendorSpecific = AudioMasterOpcodesX (35);
constexpr AudioMasterOpcodesX audioMasterSetIcon = AudioMasterOpcodesX (36);
constexpr AudioMasterOpcodesX audioMasterGetLanguage = AudioMasterOpcodesX (38);
constexpr AudioMasterOpcodesX audioMasterOpenWindow = AudioMasterOpcodesX (39);
constexpr AudioMasterOpcodesX audioMasterCloseWindow = AudioMasterOpcodesX (40);
constexpr AudioMasterOpcodesX audioMasterGetDirectory = AudioMasterOpcodesX (41);
constexpr AudioMasterOpcodesX audioMasterUpdateDisplay = AudioMasterOpcodesX (42);
constexpr AudioMasterOpcodesX audioMasterOpenFileSelector = AudioMasterOpcodesX (45);
constexpr AudioMasterOpcodesX audioMasterCloseFileSelector = AudioMasterOpcodesX (46);
constexpr AudioMasterOpcodesX audioMasterEditFile = AudioMasterOpcodesX (47);
constexpr AudioMasterOpcodesX audioMasterGetChunkFile = AudioMasterOpcodesX (48);
constexpr AudioMasterOpcodesX audioMasterGetInputSpeakerArrangement = AudioMasterOpcodesX (49);

// Effect opcodes: what the host asks of the plug-in's dispatcher.
constexpr t_fstPluginOpcode effEditDraw = t_fstPluginOpcode (16);
constexpr t_fstPluginOpcode effEditMouse = t_fstPluginOpcode (17);
// Host and effect opcodes are numbered separately and overlap: 20 is effEditTop here and
// audioMasterGetPreviousPlug above. Once passed on as a plain integer, only the direction of the
// call tells them apart.
constexpr t_fstPluginOpcode effEditTop = t_fstPluginOpcode (20);
constexpr t_fstPluginOpcode effEditSleep = t_fstPluginOpcode (21);
constexpr t_fstPluginOpcode effConnectInput = t_fstPluginOpcode (31);
// For inputs and outputs alike, the index argument names the pin and the value argument tells
// whether it is being connected (1) or disconnected (0).
constexpr t_fstPluginOpcode effConnectOutput = t_fstPluginOpcode (32);
constexpr t_fstPluginOpcode effSetBypass = t_fstPluginOpcode (44);
// The answer is a length in samples with two special cases: 0 means that the plug-in does not say,
// and 1 means that it has no tail. A plug-in without a tail therefore has to answer 1, not 0.
constexpr t_fstPluginOpcode effGetTailSize = t_fstPluginOpcode (52);
constexpr t_fstPluginOpcode effIdle = t_fstPluginOpcode (53);
constexpr t_fstPluginOpcode effKeysRequired = t_fstPluginOpcode (57);
constexpr t_fstPluginOpcode effBeginSetProgram = t_fstPluginOpcode (67);
// Closes what effBeginSetProgram opened. The host sends the program change between the two, so a
// plug-in that holds something back at 67 has to let it go at 68.
constexpr t_fstPluginOpcode effEndSetProgram = t_fstPluginOpcode (68);
constexpr t_fstPluginOpcode effGetNumMidiInputChannels = t_fstPluginOpcode (78);
constexpr t_fstPluginOpcode effGetNumMidiOutputChannels = t_fstPluginOpcode (79);

// Speaker arrangement types, numbered on from stereo (1) to 10.2 (28).
constexpr t_fstSpeakerArrangementType kSpeakerArrStereoSurround = t_fstSpeakerArrangementType (2);
constexpr t_fstSpeakerArrangementType kSpeakerArrStereoCenter = t_fstSpeakerArrangementType (3);
constexpr t_fstSpeakerArrangementType kSpeakerArrStereoSide = t_fstSpeakerArrangementType (4);
constexpr t_fstSpeakerArrangementType kSpeakerArrStereoCLfe = t_fstSpeakerArrangementType (5);
constexpr t_fstSpeakerArrangementType kSpeakerArr30Cine = t_fstSpeakerArrangementType (6);
// A Cine and a Music arrangement of the same name have equally many channels and differ in where
// the speakers stand. The channel count cannot tell them apart, so a number that is off by one
// would give the right count with the wrong positions.
constexpr t_fstSpeakerArrangementType kSpeakerArr30Music = t_fstSpeakerArrangementType (7);
constexpr t_fstSpeakerArrangementType kSpeakerArr31Cine = t_fstSpeakerArrangementType (8);
constexpr t_fstSpeakerArrangementType kSpeakerArr31Music = t_fstSpeakerArrangementType (9);
constexpr t_fstSpeakerArrangementType kSpeakerArr40Cine = t_fstSpeakerArrangementType (10);
constexpr t_fstSpeakerArrangementType kSpeakerArr40Music = t_fstSpeakerArrangementType (11);
constexpr t_fstSpeakerArrangementType kSpeakerArr41Cine = t_fstSpeakerArrangementType (12);
constexpr t_fstSpeakerArrangementType kSpeakerArr41Music = t_fstSpeakerArrangementType (13);
constexpr t_fstSpeakerArrangementType kSpeakerArr50 = t_fstSpeakerArrangementType (14);
// 5.0 and 5.1 have no Cine and Music variants and take one number each. In the other groups the
// pair with an LFE follows the pair without: 7.0 is 20 and 21, so 7.1 is 22 and 23.
constexpr t_fstSpeakerArrangementType kSpeakerArr51 = t_fstSpeakerArrangementType (15);
constexpr t_fstSpeakerArrangementType kSpeakerArr60Cine = t_fstSpeakerArrangementType (16);
constexpr t_fstSpeakerArrangementType kSpeakerArr60Music = t_fstSpeakerArrangementType (17);
constexpr t_fstSpeakerArrangementType kSpeakerArr61Cine = t_fstSpeakerArrangementType (18);
constexpr t_fstSpeakerArrangementType kSpeakerArr61Music = t_fstSpeakerArrangementType (19);
constexpr t_fstSpeakerArrangementType kSpeakerArr70Cine = t_fstSpeakerArrangementType (20);
constexpr t_fstSpeakerArrangementType kSpeakerArr70Music = t_fstSpeakerArrangementType (21);
constexpr t_fstSpeakerArrangementType kSpeakerArr71Cine = t_fstSpeakerArrangementType (22);
constexpr t_fstSpeakerArrangementType kSpeakerArr71Music = t_fstSpeakerArrangementType (23);
constexpr t_fstSpeakerArrangementType kSpeakerArr80Cine = t_fstSpeakerArrangementType (24);
constexpr t_fstSpeakerArrangementType kSpeakerArr80Music = t_fstSpeakerArrangementType (25);
constexpr t_fstSpeakerArrangementType kSpeakerArr81Cine = t_fstSpeakerArrangementType (26);
constexpr t_fstSpeakerArrangementType kSpeakerArr81Music = t_fstSpeakerArrangementType (27);

// Speaker types, numbered on from right (2) to the second LFE (19). FST keeps them in the
// arrangement types' enumeration; "undefined" lies beyond its range and is a plain number.
constexpr t_fstSpeakerArrangementType kSpeakerC = t_fstSpeakerArrangementType (3);
// Speakers and arrangements share one C++ type, so the compiler does not notice when one is used
// for the other: 4 is the LFE as a speaker but kSpeakerArrStereoSide as an arrangement. A speaker
// number belongs in an entry of the speakers array, an arrangement number in the type field of
// VstSpeakerArrangement.
constexpr t_fstSpeakerArrangementType kSpeakerLfe = t_fstSpeakerArrangementType (4);
constexpr t_fstSpeakerArrangementType kSpeakerLs = t_fstSpeakerArrangementType (5);
constexpr t_fstSpeakerArrangementType kSpeakerRs = t_fstSpeakerArrangementType (6);
constexpr t_fstSpeakerArrangementType kSpeakerLc = t_fstSpeakerArrangementType (7);
constexpr t_fstSpeakerArrangementType kSpeakerRc = t_fstSpeakerArrangementType (8);
constexpr t_fstSpeakerArrangementType kSpeakerS = t_fstSpeakerArrangementType (9);
constexpr t_fstSpeakerArrangementType kSpeakerSl = t_fstSpeakerArrangementType (10);
constexpr t_fstSpeakerArrangementType kSpeakerSr = t_fstSpeakerArrangementType (11);
constexpr t_fstSpeakerArrangementType kSpeakerTm = t_fstSpeakerArrangementType (12);
constexpr t_fstSpeakerArrangementType kSpeakerTfl = t_fstSpeakerArrangementType (13);
constexpr t_fstSpeakerArrangementType kSpeakerTfc = t_fstSpeakerArrangementType (14);
constexpr t_fstSpeakerArrangementType kSpeakerTfr = t_fstSpeakerArrangementType (15);
constexpr t_fstSpeakerArrangementType kSpeakerTrl = t_fstSpeakerArrangementType (16);
constexpr t_fstSpeakerArrangementType kSpeakerTrc = t_fstSpeakerArrangementType (17);
constexpr t_fstSpeakerArrangementType kSpeakerTrr = t_fstSpeakerArrangementType (18);
constexpr t_fstSpeakerArrangementType kSpeakerLfe2 = t_fstSpeakerArrangementType (19);
// A constexpr cast to an enumeration without a fixed underlying type must stay within the range
// its enumerators span, or it is no constant expression. This value needs 31 bits, so written like
// the lines above it would not compile.
constexpr VstInt32 kSpeakerUndefined = 0x7fffffff;

// SMPTE frame rates of the time info.
constexpr VstSmpteFrameRate kVstSmpte24fps = VstSmpteFrameRate (0);
// Zero is a real rate, 24 fps, so a cleared VstTimeInfo does not show that the rate is unknown;
// that has to come from its flags.
constexpr VstSmpteFrameRate kVstSmpte25fps = VstSmpteFrameRate (1);
constexpr VstSmpteFrameRate kVstSmpte2997fps = VstSmpteFrameRate (2);
constexpr VstSmpteFrameRate kVstSmpte30fps = VstSmpteFrameRate (3);
// The rates with "dfps" are drop-frame: they skip frame numbers, not frames, to keep the count
// near clock time. 29.97 is therefore 2 without drop-frame and 4 with it, and 30 is 3 and 5.
constexpr VstSmpteFrameRate kVstSmpte2997dfps = VstSmpteFrameRate (4);
constexpr VstSmpteFrameRate kVstSmpte30dfps = VstSmpteFrameRate (5);
constexpr VstSmpteFrameRate kVstSmpteFilm16mm = VstSmpteFrameRate (6);
constexpr VstSmpteFrameRate kVstSmpteFilm35mm = VstSmpteFrameRate (7);
// The numbering jumps from 7 to 10 here, so these values cannot be derived by counting on from the
// line above.
constexpr VstSmpteFrameRate kVstSmpte239fps = VstSmpteFrameRate (10);
constexpr VstSmpteFrameRate kVstSmpte249fps = VstSmpteFrameRate (11);
constexpr VstSmpteFrameRate kVstSmpte599fps = VstSmpteFrameRate (12);
constexpr VstSmpteFrameRate kVstSmpte60fps = VstSmpteFrameRate (13);

// Time info flags for the host's automation.
enum : VstInt32
{
    kVstAutomationWriting = 1 << 6,
    // The two bits are 64 and 128 and can be set together, giving 192, when the host both writes
    // and plays back automation.
    kVstAutomationReading = 1 << 7
};

// Pin property flags: the pin is in use, it is the first of a stereo pair, and the host should
// read its speaker arrangement rather than the stereo flag.
enum : VstInt32
{
    kVstPinIsActive = 1 << 0,
    // The flags combine by or: an active pin that starts a stereo pair carries 1 | 2 = 3, and with
    // kVstPinUseSpeaker added 7.
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

// The host's answers about the calling thread and its language.
enum : VstInt32
{
    // Starts at 1 because 0 is what a host returns when it does not know or does not support the
    // question. This value means the user interface thread, not the audio thread.
    kVstProcessLevelUser = 1
};

enum : VstInt32
{
    // Here too 0 is left for a host that gives no answer.
    kVstLangEnglish = 1
};

// Buffer sizes, terminating zero included, of the program name and the vendor and product texts.
enum : VstInt32
{
    // Leaves room for 23 characters and the zero. FST's limit of 25 would allow one byte more than
    // the host's buffer has to offer.
    kVstMaxProgNameLen = 24,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64
};

// Describes one side of the plug-in, inputs or outputs. With the fixed array, sizeof counts eight
// speaker entries; with a flexible array it would count none, and memory allocated by sizeof would
// end before the first entry.
struct VstSpeakerArrangement
{
    VstInt32 type;
    // Tells how many entries of speakers are in use; the ones after that carry no meaning.
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

// Comes to 64 + 4 + 4 + 8 + 48 = 128 bytes. The host provides the memory and the plug-in fills it,
// so a host that allocated the struct without the tail would offer 80 bytes, and a plug-in
// clearing all 128 would overwrite the 48 behind them.
struct VstPinProperties
{
    char label[64];
    VstInt32 flags;
    // Counts only when kVstPinUseSpeaker is set in flags; otherwise the stereo flag decides.
    VstInt32 arrangementType;
    char shortLabel[8];
    // Reserved and without meaning, but it has to stay, since it gives the struct its full size.
    char future[48];
};

// Eight doubles take bytes 0 to 63 and six 32-bit integers the next 24, 88 in all. The order of
// the integers is part of the interface: flags lies at byte 84. With the SMPTE pair moved behind
// it, flags would lie at 76, where a VST 2.4 host puts smpteFrameRate, and a frame rate would be
// read as flags.
struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    // Counted in quarter notes, as are the bar and cycle positions below. At a steady tempo of 120
    // and 48000 samples per second a quarter note lasts 24000 samples, so position 4 lies 96000
    // samples after position 0.
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    // Counted in subframes, 80 to a frame, so 160 stands for two frames.
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    // Distance to the nearest MIDI clock, of which there are 24 per quarter note: at 120 and 48000
    // samples per second, one every 1000 samples. It can be negative when the nearest clock has
    // already passed.
    VstInt32 samplesToNextClock;
    // Tells which of the optional fields the host has filled in. A field without its valid bit may
    // hold anything, so this has to be tested before the field is read.
    VstInt32 flags;
};

// With a four-byte enumeration the six leading fields take 24 bytes, so midiData starts at byte 24
// and the struct ends at 32. Any other width for noteLength and noteOffset would move midiData,
// and the receiver would take the wrong bytes for the message.
struct VstMidiEvent
{
    t_fstEventType type;
    VstInt32 byteSize;
    // Position in samples from the start of the current block: 256 in a block of 512 puts the
    // event at its middle.
    VstInt32 deltaFrames;
    VstInt32 flags;
    // In samples, like noteOffset; 0 when the length is not known, as with live playing.
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // Holds one short MIDI message of up to three bytes; the fourth is unused. Longer messages
    // travel as VstMidiSysexEvent.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// The first four fields match those of VstMidiEvent in type and order, so a receiver can look at
// type before deciding which of the two structs it has.
struct VstMidiSysexEvent
{
    t_fstEventType type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    // Length of the data behind sysexDump. It is needed because a dump may contain zero bytes and
    // so cannot be measured like a string.
    VstInt32 dumpBytes;
    // As wide as a pointer, so the layout depends on the build. In 64 bits the five fields before
    // it take 20 bytes and four of padding follow, which puts resvd1 at 24, sysexDump at 32 and
    // resvd2 at 40, 48 bytes in all. In 32 bits there is no padding and the struct has 32 bytes.
    VstIntPtr resvd1;
    // The event holds only the address of the dump, so the sender has to keep the bytes alive
    // until the receiver is done with the event.
    char* sysexDump;
    VstIntPtr resvd2;
};
