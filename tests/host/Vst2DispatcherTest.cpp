#include "RawVst2Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// The VST2 plug-in answers a VST 2.4 host at the numbers VST 2.4 gives its calls. The host here
// speaks the binary interface directly, so a wrong number in the plug-in's build cannot hide behind
// the same wrong number in the host's, as it can with the framework's own hosting.
namespace
{
using namespace rawvst2;

// Parameter positions the host sees (model order).
constexpr int band4Active = 55;
constexpr int band4Gain = 56;
constexpr int masterBypass = 125;
constexpr int quality = 130;
constexpr int fixedLatency = 137;

constexpr int blockSize = 512;

double silence (int, int)
{
    return 0.0;
}

// On the main input a tone at band 4's frequency and one far below it; nothing on the side chain.
double twoTones (int channel, int frame)
{
    constexpr double pi = 3.14159265358979323846;
    const double t = frame / 48000.0;
    return channel < 2 ? 0.2 * std::sin (2.0 * pi * 1200.0 * t) + 0.2 * std::sin (2.0 * pi * 150.0 * t) : 0.0;
}

class Vst2Dispatcher : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NE (host.effect(), nullptr); }

    void TearDown() override
    {
        // Whatever the test did, the plug-in called its host with VST 2.4 opcodes only.
        for (const auto& call : host.calls())
            EXPECT_TRUE (call.opcode >= 0 && call.opcode <= hostOp::lastVst24) << "host opcode " << call.opcode;
    }

    void setParameter (int position, float value) { host.effect()->setParameter (host.effect(), position, value); }
    float getParameter (int position) { return host.effect()->getParameter (host.effect(), position); }
    int latency() const { return host.effect()->initialDelay; }

    // How far the main outputs of half a second of the two tones stray from the input delayed by
    // the latency and brought to the output's level by one gain, over the second half (after any
    // crossfade has ended). The equal-loudness bypass sets that gain; the band changes one tone
    // against the other.
    double strayFromScaledDelayedInput()
    {
        constexpr int frames = 24000;
        const auto output = host.process (frames, blockSize, twoTones);
        double stray = 0.0;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& out = output[(size_t) channel];
            const auto input = [&] (int frame) { return twoTones (channel, frame - latency()); };
            double product = 0.0, power = 0.0;

            for (int frame = frames / 2; frame < frames; ++frame)
            {
                product += out[(size_t) frame] * input (frame);
                power += input (frame) * input (frame);
            }

            const double gain = product / power;
            EXPECT_GT (gain, 0.5);

            for (int frame = frames / 2; frame < frames; ++frame)
                stray = std::max (stray, std::abs (out[(size_t) frame] - gain * input (frame)));
        }

        return stray;
    }

    Host host;
};
} // namespace

TEST_F (Vst2Dispatcher, AnswersTheTailAtOpcode52)
{
    // The tail is the latency: the delayed signal goes on that long after the input stops. The
    // host counts it in whole samples, at every rate, quality and latency the plug-in can have.
    for (const double rate : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        for (int choice = 0; choice < 5; ++choice)
        {
            for (const float fixed : { 0.0f, 1.0f })
            {
                host.suspend();
                setParameter (quality, (float) choice / 4.0f);
                setParameter (fixedLatency, fixed);
                host.resume (rate, blockSize);

                EXPECT_GT (latency(), 0) << rate;
                EXPECT_EQ (host.dispatch (op::getTailSize), latency())
                    << rate << " Hz, quality " << choice << (fixed != 0.0f ? ", fixed latency" : "");
            }
        }
    }
}

TEST_F (Vst2Dispatcher, SwitchesTheMasterBypassAtOpcode44)
{
    ASSERT_EQ (host.canDo ("bypass"), 1);

    host.resume (48000.0, blockSize);
    setParameter (band4Active, 1.0f);
    setParameter (band4Gain, 1.0f);
    EXPECT_GT (strayFromScaledDelayedInput(), 0.1) << "the band's boost is heard";

    EXPECT_EQ (host.dispatch (op::setBypass, 0, 1), 1);
    EXPECT_EQ (getParameter (masterBypass), 1.0f);
    EXPECT_LT (strayFromScaledDelayedInput(), 1e-4) << "bypassed, the input comes out unchanged in shape";

    EXPECT_EQ (host.dispatch (op::setBypass, 0, 0), 1);
    EXPECT_EQ (getParameter (masterBypass), 0.0f);
    EXPECT_GT (strayFromScaledDelayedInput(), 0.1) << "the band's boost is heard again";
}

TEST_F (Vst2Dispatcher, ReportsActiveStereoPinsAndTheirSpeakerArrangement)
{
    struct Case
    {
        std::int32_t opcode;
        std::int32_t pin;
        std::int32_t flags;
        std::int32_t arrangement;
        const char* label;
    };

    // The first pin of a stereo pair carries the stereo flag; every pin names its bus's
    // arrangement, which a host reads instead of the stereo flag.
    const Case cases[] = {
        { op::getInputProperties, 0, pinIsActive | pinIsStereo | pinUseSpeaker, speakerArrStereo, "Input L" },
        { op::getInputProperties, 1, pinIsActive | pinUseSpeaker, speakerArrStereo, "Input R" },
        { op::getInputProperties, 2, pinIsActive | pinUseSpeaker, speakerArrMono, "Sidechain" },
        { op::getOutputProperties, 0, pinIsActive | pinIsStereo | pinUseSpeaker, speakerArrStereo, "Output L" },
        { op::getOutputProperties, 1, pinIsActive | pinUseSpeaker, speakerArrStereo, "Output R" },
    };

    ASSERT_EQ (host.effect()->numInputs, 3);
    ASSERT_EQ (host.effect()->numOutputs, 2);

    for (const auto& c : cases)
    {
        // The host's record is followed by memory the plug-in must leave alone.
        struct
        {
            PinProperties pin;
            unsigned char after[64];
        } reply;

        std::memset (&reply, 0x55, sizeof (reply));
        SCOPED_TRACE (c.label);

        ASSERT_EQ (host.dispatch (c.opcode, c.pin, 0, &reply.pin), 1);
        EXPECT_EQ (reply.pin.flags, c.flags);
        EXPECT_EQ (reply.pin.arrangementType, c.arrangement);
        EXPECT_STREQ (reply.pin.label, c.label);
        EXPECT_EQ (std::string (reply.pin.shortLabel, strnlen (reply.pin.shortLabel, sizeof (reply.pin.shortLabel))),
                   std::string (c.label).substr (0, sizeof (reply.pin.shortLabel)));
        EXPECT_TRUE (
            std::all_of (std::begin (reply.after), std::end (reply.after), [] (unsigned char b) { return b == 0x55; }));
    }

    // Pins past the last exist on neither side.
    PinProperties pin {};
    EXPECT_EQ (host.dispatch (op::getInputProperties, 3, 0, &pin), 0);
    EXPECT_EQ (host.dispatch (op::getOutputProperties, 2, 0, &pin), 0);
}

TEST_F (Vst2Dispatcher, TellsTheHostOfALatencyChangeWithOpcode13)
{
    host.resume (48000.0, blockSize);
    ASSERT_EQ (getParameter (fixedLatency), 1.0f);

    // The automation switches the fixed latency off and on again while audio runs; each time the
    // host is told, and reads the new latency from the effect record when it is.
    for (const float fixed : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (fixed == 0.0f ? "fixed latency off" : "fixed latency on");
        const int before = latency();
        const auto callsBefore = host.callCount();

        setParameter (fixedLatency, fixed);
        host.process (blockSize, blockSize, silence);

        const auto changed = host.waitForCall (callsBefore, [before] (const HostCall& call) {
            return call.opcode == hostOp::ioChanged && call.initialDelay != before;
        });

        ASSERT_EQ (changed.opcode, hostOp::ioChanged) << "no audioMasterIOChanged";
        EXPECT_EQ (fixed == 0.0f, changed.initialDelay < before) << before << " -> " << changed.initialDelay;
        EXPECT_EQ (changed.initialDelay, latency());
        EXPECT_EQ (host.dispatch (op::getTailSize), latency());

        // The latency notice changes what the plug-in shows, which it announces with its own opcode.
        EXPECT_EQ (host.waitForCall (hostOp::updateDisplay, callsBefore).opcode, hostOp::updateDisplay);
    }
}

TEST_F (Vst2Dispatcher, AnswersCanDoAsItAnswersTheCallsThemselves)
{
    EXPECT_EQ (host.dispatch (op::getVstVersion), 2400);
    EXPECT_EQ (host.dispatch (op::getPlugCategory), 1) << "an effect";

    // "bypass" is answered at opcode 44 (see above).
    EXPECT_EQ (host.canDo ("bypass"), 1);

    // No MIDI either way, and no MIDI channels.
    for (const char* text : { "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent" })
        EXPECT_EQ (host.canDo (text), -1) << text;

    EXPECT_EQ (host.dispatch (op::getNumMidiInputChannels), 0);
    EXPECT_EQ (host.dispatch (op::getNumMidiOutputChannels), 0);

    // It reads the host's time info, so it asks for it while it processes.
    EXPECT_EQ (host.canDo ("receiveVstTimeInfo"), 1);
    host.resume (48000.0, blockSize);
    host.process (blockSize, blockSize, silence);
    EXPECT_EQ (host.waitForCall (hostOp::getTime).opcode, hostOp::getTime);
}

TEST_F (Vst2Dispatcher, RenamesTheCurrentProgramAtOpcode4AsTheNameRuleMakesTheName)
{
    // The host's text is UTF-8; it reads the name back in at most 24 bytes, whole characters.
    struct Case
    {
        const char* what;
        std::string sent;
        std::string readBack;
    };

    const Case cases[] = {
        { "a control character", "Bass\x01 Lead", "Bass Lead" },
        { "a non-character", "Pad\xef\xbf\xbf", "Pad" },
        { "10 kB", std::string (10240, 'n'), std::string (24, 'n') },
        { "white space at both ends", "  Warm Pad\t ", "Warm Pad" },
        { "a unicode name", "Vocal \xe2\x80\x93 Bright", "Vocal \xe2\x80\x93 Bright" },
        { "nothing left: the rename is refused", "\x01\x7f  ", "Vocal \xe2\x80\x93 Bright" },
        { "32 characters, read back in 24 bytes", "\xc3\xa9" + std::string (31, 'x'),
          "\xc3\xa9" + std::string (22, 'x') },
    };

    constexpr int program = 3;
    host.dispatch (op::setProgram, 0, program);
    ASSERT_EQ (host.dispatch (op::getProgram), program);

    for (const auto& c : cases)
    {
        host.dispatch (op::setProgramName, 0, 0, const_cast<char*> (c.sent.c_str()));

        char name[256] = {};
        host.dispatch (op::getProgramName, 0, 0, name);
        EXPECT_EQ (std::string (name), c.readBack) << c.what;

        char indexed[256] = {};
        EXPECT_EQ (host.dispatch (op::getProgramNameIndexed, program, 0, indexed), 1);
        EXPECT_EQ (std::string (indexed), c.readBack) << c.what;
    }
}
