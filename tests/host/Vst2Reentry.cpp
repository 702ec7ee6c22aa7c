/*
 * Turns a callback from the plug-in into a burst of calls back into it, made before the callback
 * returns, and supplies the thread that keeps audio running meanwhile. The audio thread registers
 * its id with the answer before its first block, and that id decides whether a callback gets the
 * single parameter read or the full user interface round.
 */
#include "tests/host/Vst2Reentry.h"

#include <chrono>
#include <vector>

namespace rawvst2
{
namespace
{
// Set while the thread calls back in.
thread_local bool callingBackIn = false;
} // namespace

ReentrantAnswer::ReentrantAnswer (Host& hostToUse) : host (hostToUse) {}

std::optional<std::intptr_t> ReentrantAnswer::operator() (const Callback& call) const
{
    // The effect is not there yet while its entry point asks for the host's version.
    if (! callingBackIn && host.effect() != nullptr)
    {
        // Set per thread, so a round on one thread does not stop the audio thread from calling
        // back in too.
        callingBackIn = true;
        callBackIn (call);
        callingBackIn = false;
    }

    return std::nullopt;
}

void ReentrantAnswer::callBackIn (const Callback& call) const
{
    Effect* const effect = host.effect();
    // With 200 parameters, index 137 stays 137, while -1 and 200 both become 0, so the calls below
    // get a valid index.
    const int parameter = call.index >= 0 && call.index < effect->numParams ? call.index : 0;

    if (std::this_thread::get_id() == audioThread.load())
    {
        ++onAudioThread;
        effect->getParameter (effect, parameter);
        return;
    }

    ++elsewhere;
    char text[256] = {};
    host.dispatch (op::editIdle);

    const auto program = host.dispatch (op::getProgram);
    host.dispatch (op::getProgramName, 0, 0, text);
    host.dispatch (op::getProgramNameIndexed, (std::int32_t) program, 0, text);
    host.dispatch (op::getParamName, parameter, 0, text);
    host.dispatch (op::getParamLabel, parameter, 0, text);
    host.dispatch (op::getParamDisplay, parameter, 0, text);
    effect->getParameter (effect, parameter);

    void* chunk = nullptr;
    const auto size = host.dispatch (op::getChunk, 0, 0, &chunk);
    // Reads every byte the plug-in handed out; a null chunk or a size of zero or less gives an
    // empty range.
    std::vector<char> copy ((const char*) chunk, (const char*) chunk + (chunk != nullptr && size > 0 ? size : 0));

    host.dispatch (op::setProgram, 0, program);
    host.dispatch (op::editIdle);
}

AudioThread::AudioThread (Host& host, ReentrantAnswer& answer, int blockSize)
    : thread ([this, &host, &answer, blockSize] {
          answer.setAudioThread (std::this_thread::get_id());
          id = std::this_thread::get_id();
          // Set last: the constructor waits for it, so getId() finds the id written although that
          // field is not atomic.
          started = true;

          // A little apart, as an audio device paces them.
          while (! stopping)
          {
              host.process (blockSize, blockSize, [] (int, int) { return 0.0; });
              std::this_thread::sleep_for (std::chrono::milliseconds (1));
          }
      })
{
    while (! started)
        std::this_thread::yield();
}

AudioThread::~AudioThread()
{
    stopping = true;
    // Joining here ends the loop before the flags it reads are destroyed.
    thread.join();
}
} // namespace rawvst2
