#pragma once

#include "tests/support/ReadyProgram.h"

#include <memory>
#include <string>

// A session bus of the test's own: dbus-daemon with a configuration of its own (anyone on it may
// own any name and call anything, and no service is started on demand), listening on a socket in
// a fresh folder. The daemon is a child process of the test, ended with this object, or with the
// thread that started it should that thread's process die first.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    PrivateSessionBus (const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator= (const PrivateSessionBus&) = delete;

    bool isRunning() const { return daemon != nullptr && daemon->isRunning(); }

    // The address clients connect to, as DBUS_SESSION_BUS_ADDRESS holds it.
    const std::string& address() const { return busAddress; }

private:
    std::string folder;
    std::string busAddress;
    std::unique_ptr<kzvtest::ReadyProgram> daemon;
};
