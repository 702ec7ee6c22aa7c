/*
 * Loads the VST2 library, makes one effect from it and plays the host's side of the interface,
 * calling in through dispatch() and processReplacing. What the effect calls back arrives in the
 * static callback, which finds the Host through a shared map, logs the call and then answers it.
 * Tests read that log with calls() or block on it in waitForCall(). Callbacks can come on several
 * threads, so the log and both handlers are touched only under the host's lock.
 */
#include "RawVst2Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>

namespace rawvst2
{
namespace
{
using EntryPoint = Effect* (*) (HostCallback);

constexpr std::int32_t effectMagic = 0x56737450; // 'VstP'
constexpr std::intptr_t hostVersion = 2400;

// Each effect's host, from the effect's making to its closing: the callback comes from the
// plug-in's message thread too, and several hosts may have effects alive at once. Before an
// effect exists the callback carries no context: its calls go to the host made last.
std::mutex hostsLock;
std::map<const Effect*, Host*> hostsByEffect; // guarded by hostsLock
std::atomic<Host*> currentHost { nullptr };

// An effect not in the map, a null one included, falls back to the host made last, which can be
// null once that host is gone.
Host* hostOf (const Effect* effect)
{
    {
        const std::lock_guard<std::mutex> guard (hostsLock);

        if (const auto found = hostsByEffect.find (effect); found != hostsByEffect.end())
            return found->second;
    }

    return currentHost;
}
} // namespace

// Lays out four bytes of magic, four of length, the text and a closing zero that the length leaves
// out: 100 characters give a block of 109 bytes with length 100.
std::vector<char> productStateBlock (const std::string& attributes)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KZVVeskZQ " + attributes + "/>";
    std::vector<char> block (8 + text.size() + 1, 0);
    const std::uint32_t magic = 0x21324356, length = (std::uint32_t) text.size();
    std::memcpy (block.data(), &magic, 4);
    std::memcpy (block.data() + 4, &length, 4);
    std::memcpy (block.data() + 8, text.data(), text.size());
    return block;
}

Host::Host()
{
    // Set before the entry point runs, since the plug-in may call back from inside it, when no
    // effect is in the map yet.
    currentHost = this;

    // The library stays loaded until the process ends, as hosts keep it.
    library = dlopen (KZV_VST2_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        ADD_FAILURE() << dlerror();
        return;
    }

    const auto entry = reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain"));

    if (entry == nullptr)
    {
        ADD_FAILURE() << "no VSTPluginMain";
        return;
    }

    instance = entry (&Host::callback);

    if (instance == nullptr || instance->magic != effectMagic)
    {
        ADD_FAILURE() << "no effect from VSTPluginMain";
        instance = nullptr;
        return;
    }

    {
        // Registered before op::open, so that calls made while opening find this host even if
        // another is made meanwhile.
        const std::lock_guard<std::mutex> guard (hostsLock);
        hostsByEffect[instance] = this;
    }

    dispatch (op::open);
}

Host::~Host()
{
    // A host answers nothing of an effect it closes by calling back in.
    setAnswer (nullptr);

    close();
    Host* self = this;
    // Clears the fallback only if it is still this host; one made later keeps its place.
    currentHost.compare_exchange_strong (self, nullptr);
}

// May be called again, as the destructor does after an explicit close: the null instance ends the
// second call at once.
void Host::close()
{
    if (instance == nullptr)
        return;

    suspend();
    dispatch (op::close);

    {
        // The entry goes only after op::close has returned, so calls made during closing still
        // reach this host.
        const std::lock_guard<std::mutex> guard (hostsLock);
        hostsByEffect.erase (instance);
    }

    instance = nullptr;
}

// Needs a live effect: instance is null after a failed constructor and after close().
std::intptr_t Host::dispatch (std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt)
{
    return instance->dispatcher (instance, opcode, index, value, ptr, opt);
}

void Host::resume (double sampleRate, int blockSize)
{
    // Rate and block size are set while the effect is off, so a running one is switched off first.
    suspend();
    dispatch (op::setSampleRate, 0, 0, nullptr, (float) sampleRate);
    dispatch (op::setBlockSize, 0, blockSize);
    dispatch (op::mainsChanged, 0, 1);
    resumed = true;
}

void Host::suspend()
{
    if (resumed)
        dispatch (op::mainsChanged, 0, 0);

    resumed = false;
}

std::intptr_t Host::canDo (const char* text)
{
    // The opcode takes a writable pointer, so the plug-in gets a copy and not the caller's text.
    std::string copy (text);
    return dispatch (op::canDo, 0, 0, copy.data());
}

bool Host::setSpeakerArrangement (std::int32_t inputType, int inputChannels, std::int32_t outputType,
                                  int outputChannels)
{
    // Speakers by VST 2.4's numbers: the centre for one channel, left and right for two, then on.
    const auto arrangement = [] (std::int32_t type, int channels) {
        SpeakerArrangement result {};
        result.type = type;
        result.numChannels = channels;

        // One channel gives type 0, two give 1 and 2. At most 8 speakers are filled in, while
        // numChannels keeps the full count.
        for (int c = 0; c < std::min (channels, 8); ++c)
            result.speakers[c].type = channels == 1 ? 0 : c + 1;

        return result;
    };

    auto input = arrangement (inputType, inputChannels);
    auto output = arrangement (outputType, outputChannels);
    return dispatch (op::setSpeakerArrangement, 0, reinterpret_cast<std::intptr_t> (&input), &output) != 0;
}

bool Host::setParameterFromText (int index, const std::string& text)
{
    std::string copy (text);
    return dispatch (op::string2Parameter, index, 0, copy.data()) != 0;
}

std::vector<std::vector<float>> Host::process (int frames, int blockSize,
                                               const std::function<double (int channel, int frame)>& signal)
{
    const int inputs = instance->numInputs;
    const int outputs = instance->numOutputs;
    std::vector<std::vector<float>> in ((size_t) inputs, std::vector<float> ((size_t) blockSize));
    std::vector<std::vector<float>> out ((size_t) outputs, std::vector<float> ((size_t) blockSize));
    std::vector<std::vector<float>> result ((size_t) outputs, std::vector<float> ((size_t) frames));
    std::vector<float*> inPointers, outPointers;

    for (auto& channel : in)
        inPointers.push_back (channel.data());

    for (auto& channel : out)
        outPointers.push_back (channel.data());

    // Runs the signal block by block: 1000 frames at a block size of 512 make calls of 512 and
    // 488. The signal is asked by frame number from the start of the run, not of the block.
    // blockSize must be above zero, or start would never advance.
    for (int start = 0; start < frames; start += blockSize)
    {
        const int n = std::min (blockSize, frames - start);

        for (int c = 0; c < inputs; ++c)
            for (int i = 0; i < n; ++i)
                in[(size_t) c][(size_t) i] = (float) signal (c, start + i);

        instance->processReplacing (instance, inPointers.data(), outPointers.data(), n);

        for (int c = 0; c < outputs; ++c)
            std::copy_n (out[(size_t) c].begin(), n, result[(size_t) c].begin() + start);
    }

    return result;
}

void Host::setSizeWindowHandler (std::function<bool (int, int)> handler)
{
    // The audio thread asks the host what it can do meanwhile.
    const std::lock_guard<std::mutex> guard (lock);
    // Held by shared pointer so that a callback can copy it under the lock and call it after; a
    // handler replaced meanwhile lives until that call ends.
    sizeWindowHandler =
        handler != nullptr ? std::make_shared<const std::function<bool (int, int)>> (std::move (handler)) : nullptr;
}

void Host::setAnswer (Answer newAnswer)
{
    const std::lock_guard<std::mutex> guard (lock);
    answer = newAnswer != nullptr ? std::make_shared<const Answer> (std::move (newAnswer)) : nullptr;
}

std::vector<HostCall> Host::calls() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return log;
}

std::size_t Host::callCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return log.size();
}

HostCall Host::waitForCall (std::int32_t opcode, std::size_t from)
{
    return waitForCall (from, [opcode] (const HostCall& call) { return call.opcode == opcode; });
}

// Searches the log from the given index, usually a callCount() taken before the action, and gives
// up after ten seconds with opcode -1.
HostCall Host::waitForCall (std::size_t from, const std::function<bool (const HostCall&)>& wanted)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        // Looked up anew each round, since the log may have grown and moved while the lock was
        // released.
        const auto start = log.begin() + (std::ptrdiff_t) std::min (from, log.size());
        const auto found = std::find_if (start, log.end(), wanted);

        if (found != log.end())
            return *found;

        if (std::chrono::steady_clock::now() >= end)
            return { -1, 0 };

        // The plug-in tells the host what it has to tell in the host's calls: meanwhile the host's
        // user interface reads a parameter's text, as a generic editor does.
        guard.unlock();
        // Dispatched without the lock: the plug-in may call back on this very thread, and
        // callback() takes the same lock.
        char text[256] = {};
        dispatch (op::getParamDisplay, 0, 0, text);
        guard.lock();

        // A call logged while the lock was free has already sent its notification, so the short
        // limit makes sure the log is searched again soon.
        called.wait_for (guard, std::chrono::milliseconds (10));
    }
}

std::intptr_t Host::callback (Effect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                              float opt)
{
    Host* const host = hostOf (effect);

    if (host == nullptr)
        return 0;

    std::shared_ptr<const Answer> answer;
    std::shared_ptr<const std::function<bool (int, int)>> sizeWindowHandler;

    {
        // Only the logging and the copying of the handlers happen under the lock. The handlers run
        // after it is released, so they may use this host's log themselves.
        const std::lock_guard<std::mutex> guard (host->lock);
        host->log.push_back (
            { opcode, effect != nullptr ? effect->initialDelay : 0, index, opt, std::this_thread::get_id() });
        answer = host->answer;
        sizeWindowHandler = host->sizeWindowHandler;
    }

    host->called.notify_all();

    // The test's answer comes first; when it yields nothing, the size handler and then the
    // defaults below decide.
    if (answer != nullptr)
        if (const auto answered = (*answer) ({ opcode, index, value, ptr, opt }))
            return *answered;

    // The plug-in asks for its window's size on the thread that runs its editor, the test's.
    if (sizeWindowHandler != nullptr)
    {
        if (opcode == hostOp::canDo && ptr != nullptr
            && std::strcmp (static_cast<const char*> (ptr), "sizeWindow") == 0)
            return 1;

        // The width comes in index and the height in value.
        if (opcode == hostOp::sizeWindow)
            return (*sizeWindowHandler) (index, (int) value) ? 1 : 0;
    }

    return opcode == hostOp::version ? hostVersion : 0;
}
} // namespace rawvst2
