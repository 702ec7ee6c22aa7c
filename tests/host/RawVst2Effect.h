#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The VST2 plug-in as a VST 2.4 host built without any interface header sees it: the library's
// entry point, the effect record and its dispatcher, addressed by the numbers of the VST 2.4
// binary interface written out here. What the plug-in's own build calls these numbers plays no
// part, so a name that carries a wrong number there shows up as a wrong answer here.
namespace rawvst2
{
struct Effect;

using Dispatcher = std::intptr_t (*) (Effect*, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                      float opt);
using HostCallback = Dispatcher;
using ProcessFloat = void (*) (Effect*, float** inputs, float** outputs, std::int32_t frames);
using ProcessDouble = void (*) (Effect*, double** inputs, double** outputs, std::int32_t frames);
using SetParameter = void (*) (Effect*, std::int32_t index, float value);
using GetParameter = float (*) (Effect*, std::int32_t index);

// The effect record the plug-in hands out, field by field as VST 2.4 lays it out.
struct Effect
{
    std::int32_t magic;
    Dispatcher dispatcher;
    ProcessFloat accumulatingProcess; // unused since VST 2.4
    SetParameter setParameter;
    GetParameter getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;
    std::intptr_t hostReserved1;
    std::intptr_t hostReserved2;
    std::int32_t initialDelay;
    std::int32_t unusedQualities[2];
    float unusedIoRatio;
    void* object;
    void* user;
    std::int32_t uniqueId;
    std::int32_t version;
    ProcessFloat processReplacing;
    ProcessDouble processDoubleReplacing;
    char reserved[56];
};

// What the plug-in writes about one of its audio pins.
struct PinProperties
{
    char label[64];
    std::int32_t flags;
    std::int32_t arrangementType;
    char shortLabel[8];
    char reserved[48];
};

// The dispatcher's opcodes.
namespace op
{
constexpr std::int32_t open = 0;
constexpr std::int32_t close = 1;
constexpr std::int32_t setProgram = 2;
constexpr std::int32_t getProgram = 3;
constexpr std::int32_t setProgramName = 4;
constexpr std::int32_t getProgramName = 5;
constexpr std::int32_t getParamLabel = 6;
constexpr std::int32_t getParamDisplay = 7;
constexpr std::int32_t getParamName = 8;
constexpr std::int32_t setSampleRate = 10;
constexpr std::int32_t setBlockSize = 11;
constexpr std::int32_t mainsChanged = 12;
constexpr std::int32_t editGetRect = 13;
constexpr std::int32_t editOpen = 14;
constexpr std::int32_t editClose = 15;
constexpr std::int32_t editIdle = 19;
constexpr std::int32_t getChunk = 23;
constexpr std::int32_t setChunk = 24;
constexpr std::int32_t string2Parameter = 27;
constexpr std::int32_t getProgramNameIndexed = 29;
constexpr std::int32_t getInputProperties = 33;
constexpr std::int32_t getOutputProperties = 34;
constexpr std::int32_t getPlugCategory = 35;
constexpr std::int32_t setSpeakerArrangement = 42;
constexpr std::int32_t setBypass = 44;
constexpr std::int32_t canDo = 51;
constexpr std::int32_t getTailSize = 52;
constexpr std::int32_t getVstVersion = 58;
constexpr std::int32_t getNumMidiInputChannels = 78;
constexpr std::int32_t getNumMidiOutputChannels = 79;
} // namespace op

// The host callback's opcodes.
namespace hostOp
{
constexpr std::int32_t automate = 0;
constexpr std::int32_t version = 1;
constexpr std::int32_t getTime = 7;
constexpr std::int32_t ioChanged = 13;
constexpr std::int32_t sizeWindow = 15;
constexpr std::int32_t getCurrentProcessLevel = 23;
constexpr std::int32_t canDo = 37;
constexpr std::int32_t updateDisplay = 42;
constexpr std::int32_t beginEdit = 43;
constexpr std::int32_t endEdit = 44;
constexpr std::int32_t lastVst24 = 49; // getInputSpeakerArrangement, the highest VST 2.4 defines
} // namespace hostOp

// The host's time, as audioMasterGetTime hands it out.
struct TimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    std::int32_t timeSigNumerator;
    std::int32_t timeSigDenominator;
    std::int32_t smpteOffset;
    std::int32_t smpteFrameRate;
    std::int32_t samplesToNextClock;
    std::int32_t flags;
};

// The editor's rectangle, as effEditGetRect hands it out.
struct EditorRect
{
    std::int16_t top, left, bottom, right;
};

// Effect flags.
constexpr std::int32_t effectHasEditor = 1 << 0;

// Pin property flags.
constexpr std::int32_t pinIsActive = 1 << 0;
constexpr std::int32_t pinIsStereo = 1 << 1;
constexpr std::int32_t pinUseSpeaker = 1 << 2;

// Speaker arrangement types.
constexpr std::int32_t speakerArrMono = 0;
constexpr std::int32_t speakerArrStereo = 1;
constexpr std::int32_t speakerArr51 = 15;

// One speaker of an arrangement, and an arrangement of up to eight, as VST 2.4 lays them out.
struct SpeakerProperties
{
    float azimuth, elevation, radius, reserved;
    char name[64];
    std::int32_t type;
    char future[28];
};

struct SpeakerArrangement
{
    std::int32_t type;
    std::int32_t numChannels;
    SpeakerProperties speakers[8];
};

// One call the plug-in made to the host, with the effect's latency at that moment, the call's
// index and float argument (a parameter and its value for automate, begin and end edit) and the
// thread it came on.
struct HostCall
{
    std::int32_t opcode;
    std::int32_t initialDelay;
    std::int32_t index = 0;
    float opt = 0.0f;
    std::thread::id thread {};
};

// What the plug-in passes with a call to the host.
struct Callback
{
    std::int32_t opcode;
    std::int32_t index;
    std::intptr_t value;
    void* ptr;
    float opt;
};

// A host's own answer to the plug-in's calls, given on the thread that makes them once the call is
// recorded: the value to answer with, or none for the plain host's answer.
using Answer = std::function<std::optional<std::intptr_t> (const Callback&)>;

// The plug-in's state block as JUCE writes it (magic "VC2!", the text's length, the text, a zero
// byte) around the product's element with the given attributes: the parameters it names take
// those plain values, every other one keeps the default program's.
std::vector<char> productStateBlock (const std::string& attributes);

// The host's side: loads the library, creates the effect through its entry point and answers its
// callbacks. The plug-in calls back from its own threads too, so the record of calls is guarded.
// One effect is alive at a time.
class Host
{
public:
    Host();
    ~Host();

    Effect* effect() const { return instance; }

    std::intptr_t dispatch (std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                            float opt = 0.0f);

    // Resumes the effect at the rate and block size, as a host does before playback.
    void resume (double sampleRate, int blockSize);
    void suspend();

    // Closes the effect as a host does when the user removes the plug-in: suspended, then
    // effClose, whether or not its editor is open. Nothing is to be called on it after.
    void close();

    // The answer to canDo for the text.
    std::intptr_t canDo (const char* text);

    // Asks the effect to take main buses of the arrangement types and channel counts, as a host
    // does before it resumes the effect; the answer is whether the effect took them.
    bool setSpeakerArrangement (std::int32_t inputType, int inputChannels, std::int32_t outputType, int outputChannels);

    // Sets a parameter from a text of the plug-in's own, as a host's generic editor does.
    bool setParameterFromText (int index, const std::string& text);

    // Processes the frames in blocks of blockSize through processReplacing; input channel c holds
    // signal (c, frame), output channel c is returned.
    std::vector<std::vector<float>> process (int frames, int blockSize,
                                             const std::function<double (int channel, int frame)>& signal);

    // Answers the plug-in's sizeWindow requests (width, height) from now on, and says the host can
    // do them; the answer is the request's result.
    void setSizeWindowHandler (std::function<bool (int, int)> handler);

    // Answers the plug-in's calls this way from now on, before anything else answers them.
    void setAnswer (Answer answer);

    std::vector<HostCall> calls() const;
    std::size_t callCount() const;

    // Waits until the plug-in has made a call the test accepts, as its call number `from` or later,
    // or ten seconds have passed on a busy machine; returns the first such call (opcode -1 when
    // none came). Meanwhile the calling thread, the host's user interface, calls the plug-in every
    // 10 ms: a plug-in tells its host what it has to tell only in the host's calls.
    HostCall waitForCall (std::size_t from, const std::function<bool (const HostCall&)>& wanted);
    HostCall waitForCall (std::int32_t opcode, std::size_t from = 0);

private:
    static std::intptr_t callback (Effect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                   void* ptr, float opt);

    void* library = nullptr;
    Effect* instance = nullptr;
    bool resumed = false;

    mutable std::mutex lock;
    std::shared_ptr<const Answer> answer;                                    // guarded by lock
    std::shared_ptr<const std::function<bool (int, int)>> sizeWindowHandler; // guarded by lock
    std::condition_variable called;
    std::vector<HostCall> log;
};
} // namespace rawvst2
