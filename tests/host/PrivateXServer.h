#pragma once

#include "tests/support/ReadyProgram.h"

#include <string>

// A virtual X server of the test's own (Xvfb, no window manager), on a display number the server
// picks itself among the free ones: fresh, so that no other client has yet created any atom on
// it, and stopped when the test says so. It ends with the thread that started it, should that
// thread's process die first.
class PrivateXServer
{
public:
    PrivateXServer();

    PrivateXServer (const PrivateXServer&) = delete;
    PrivateXServer& operator= (const PrivateXServer&) = delete;

    // Whether the server is up and takes connections.
    bool isRunning() const { return server.isRunning(); }

    int number() const { return displayNumber; }
    std::string name() const { return ":" + std::to_string (displayNumber); }

    // Ends the server and waits until it is gone, with every connection to it closed.
    void stop();

private:
    kzvtest::ReadyProgram server;
    int displayNumber = -1;
};
