#pragma once

#include "tests/host/RawVst2Effect.h"

#include <atomic>
#include <optional>
#include <thread>

// A VST 2.4 host that answers each of the plug-in's calls by calling back in at once, on the thread
// the call came on, before it answers: on its audio thread with what a host asks there (a
// parameter's value), on any other thread with what a host's user interface asks (an idle call,
// the program and its name, parameters' names, texts and values, the chunk, the current program
// selected again). The calls it makes while it calls back in it answers plainly: a host calls
// back in once, not without end.
namespace rawvst2
{
class ReentrantAnswer
{
public:
    explicit ReentrantAnswer (Host& host);

    // The thread the host runs its audio on; none before it runs any.
    void setAudioThread (std::thread::id thread) { audioThread = thread; }

    std::optional<std::intptr_t> operator() (const Callback& call) const;

    // How often the host called back in, on its audio thread and elsewhere.
    int audioThreadReentries() const { return onAudioThread.load(); }
    int otherReentries() const { return elsewhere.load(); }

private:
    void callBackIn (const Callback& call) const;

    Host& host;
    std::atomic<std::thread::id> audioThread {};
    mutable std::atomic<int> onAudioThread { 0 }, elsewhere { 0 };
};

// The host's audio thread, told to the answer: blocks of silence until it is destroyed.
class AudioThread
{
public:
    AudioThread (Host& host, ReentrantAnswer& answer, int blockSize);
    ~AudioThread();

    AudioThread (const AudioThread&) = delete;
    AudioThread& operator= (const AudioThread&) = delete;

    std::thread::id getId() const { return id; }

private:
    std::atomic<bool> started { false }, stopping { false };
    std::thread::id id;
    std::thread thread;
};
} // namespace rawvst2
