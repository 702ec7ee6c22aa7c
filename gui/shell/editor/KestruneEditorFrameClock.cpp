#include "gui/shell/editor/KestruneEditor.h"

#include "platform/Clock.h"

#include <utility>

std::set<KestruneEditor*> KestruneEditor::liveEditors;
platform::CriticalSection KestruneEditor::liveEditorsLock;
std::atomic<std::uint32_t> KestruneEditor::TimerThread::lastFrameTickTime { 0 };

//==============================================================================
int KestruneEditor::clampFrameRate (int fps)
{
    // Compared as unsigned: a negative rate is taken as a very high one.
    return (int) juce::jlimit (5u, 100u, (unsigned int) fps);
}

void KestruneEditor::setFrameRate (int fps)
{
    framesPerSecond = clampFrameRate (fps);

    timerThread->stop (5000);
    timerThread->configure (this, 1000 / framesPerSecond);
    timerThread->startThread();
}

int KestruneEditor::getFrameInterval() const noexcept
{
    return timerThread->getInterval();
}

//==============================================================================
// The registry

bool KestruneEditor::tryAcquireEditor (KestruneEditor* editor, std::uint64_t editorSerial)
{
    const platform::ScopedLock lock (liveEditorsLock);

    if (liveEditors.count (editor) == 0 || editor->serial != editorSerial)
        return false;

    ++editor->tickBusyCount;
    return true;
}

void KestruneEditor::releaseEditor (KestruneEditor* editor, std::uint64_t editorSerial)
{
    const platform::ScopedLock lock (liveEditorsLock);

    if (liveEditors.count (editor) != 0 && editor->serial == editorSerial)
        --editor->tickBusyCount;
}

bool KestruneEditor::isLive (const KestruneEditor* editor)
{
    const platform::ScopedLock lock (liveEditorsLock);
    return liveEditors.count (const_cast<KestruneEditor*> (editor)) != 0;
}

void KestruneEditor::joinLiveEditors()
{
    const platform::ScopedLock lock (liveEditorsLock);
    tickBusyCount = 0;
    liveEditors.insert (this);
}

void KestruneEditor::leaveLiveEditors()
{
    // Ticks run on the message thread only. Seen from there, a running tick is the one that is
    // deleting this editor from inside itself, and waiting for it would never end: the editor
    // leaves at once, and the tick's message touches nothing of it afterwards. Seen from
    // another thread (a host deleting editors where it should not), the editor leaves once no
    // tick runs, within the lock that ticks take to start, so no tick can start after it.
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    for (;;)
    {
        {
            const platform::ScopedLock lock (liveEditorsLock);

            if (onMessageThread || tickBusyCount.load() == 0)
            {
                liveEditors.erase (this);
                return;
            }
        }

        platform::sleepMilliseconds (10);
    }
}

void KestruneEditor::handOverDefaultLookAndFeel()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() != &overlayLookAndFeel)
        return;

    KestruneEditor* heir = nullptr;

    {
        const platform::ScopedLock lock (liveEditorsLock);

        if (! liveEditors.empty())
            heir = *liveEditors.begin();
    }

    // Every editor lives and dies on the message thread, this one's caller: the heir cannot
    // go meanwhile.
    juce::LookAndFeel::setDefaultLookAndFeel (heir != nullptr ? &heir->overlayLookAndFeel : nullptr);
}

//==============================================================================
KestruneEditor::TimerThread::TimerThread() : juce::Thread (juce::String()) {}

KestruneEditor::TimerThread::~TimerThread()
{
    stop (5000);
}

void KestruneEditor::TimerThread::stop (int timeoutMilliseconds)
{
    signalThreadShouldExit();

    {
        const std::lock_guard<std::mutex> lock (waitLock);

        if (waitedFor != nullptr)
            waitedFor->signal();
    }

    stopThread (timeoutMilliseconds);
}

void KestruneEditor::TimerThread::configure (KestruneEditor* editorToTick, int intervalMilliseconds)
{
    jassert (! isThreadRunning());
    editor = editorToTick;
    editorSerial = editorToTick != nullptr ? editorToTick->serial : 0;
    interval = intervalMilliseconds;
}

void KestruneEditor::TimerThread::run()
{
    constexpr int longestHandledWaitMilliseconds = 500;

    bool tickAtOnce = false;

    while (! threadShouldExit())
    {
        if (paused.load())
        {
            wait (-1);
            tickAtOnce = true;
            continue;
        }

        if (! std::exchange (tickAtOnce, false))
            wait (interval);

        if (threadShouldExit())
            return;

        // Another editor's tick was handled just now: give the message thread 2 ms more.
        const auto now = platform::millisecondCounter();
        const auto last = lastFrameTickTime.load (std::memory_order_relaxed);

        if (now == last || now == last + 1)
            wait (2);

        if (threadShouldExit())
            return;

        const juce::ReferenceCountedObjectPtr<TimerThreadMessage> message (
            new TimerThreadMessage (editor, editorSerial));
        message->post();

        // One wait, which stop ends: waiting in short steps woke the thread several times a
        // frame in a host whose idle calls handle the tick late.
        {
            const std::lock_guard<std::mutex> lock (waitLock);
            waitedFor = threadShouldExit() ? nullptr : &message->handled;
        }

        if (! threadShouldExit())
            message->handled.wait (longestHandledWaitMilliseconds);

        {
            const std::lock_guard<std::mutex> lock (waitLock);
            waitedFor = nullptr;
        }

        if (threadShouldExit())
            return;

        lastFrameTickTime.store (platform::millisecondCounter(), std::memory_order_relaxed);
    }
}

void KestruneEditor::TimerThread::setPaused (bool shouldPause)
{
    if (paused.exchange (shouldPause) && ! shouldPause)
        notify();
}

//==============================================================================
KestruneEditor::TimerThreadMessage::TimerThreadMessage (KestruneEditor* editorToTick, std::uint64_t serialOfEditor)
    : editor (editorToTick), editorSerial (serialOfEditor)
{
}

void KestruneEditor::TimerThreadMessage::messageCallback()
{
    if (tryAcquireEditor (editor, editorSerial))
    {
        editor->frameTimerCallback();
        releaseEditor (editor, editorSerial);
    }

    handled.signal();
}
