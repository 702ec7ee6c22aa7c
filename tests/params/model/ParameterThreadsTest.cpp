#include "params/model/Parameter.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The audio thread clears dspPending while the message thread sets all bits and the host
// notification clears hostPending. A bit set by one thread must never be lost to another
// thread's clearing of its own bit.
TEST (ParameterThreads, NoChangeBitIsLostBetweenThreads)
{
    Parameter p ("p", "", "", 0.0, 1.0, 0.0, 3, "", 0);

    constexpr int changes = 20000;
    std::atomic<int> applied { 0 };
    std::atomic<bool> done { false };
    bool lost = false;

    std::thread audio ([&] {
        while (! done.load())
            if (p.consumeChangeFlags (ParameterChange::dspPending))
                applied.fetch_add (1);
    });

    std::thread host ([&] {
        while (! done.load())
        {
            p.consumeChangeFlags (ParameterChange::hostPending);
            p.setChangeFlags (ParameterChange::editorPending);
        }
    });

    for (int i = 1; i <= changes && ! lost; ++i)
    {
        p.setValue ((double) (i % 2), false);

        lost = ! waitUntil ([&] { return applied.load() >= i; }, 5000);
    }

    done.store (true);
    audio.join();
    host.join();

    EXPECT_FALSE (lost) << "a dspPending bit was lost after " << applied.load() << " changes";
    EXPECT_EQ (applied.load(), changes);
}
