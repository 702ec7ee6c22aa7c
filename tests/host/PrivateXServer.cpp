/*
 * Starts Xvfb through a ReadyProgram and keeps the number from the line it reports, so that name()
 * can give clients the display.
 */
#include "tests/host/PrivateXServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

PrivateXServer::PrivateXServer()
    : server (
        [] (int ready) {
            // The server writes its display number to the descriptor once it takes connections.
            return std::vector<std::string> { "Xvfb",      "-displayfd", std::to_string (ready),
                                              "-screen",   "0",          "1024x768x24",
                                              "-nolisten", "tcp" };
        },
        kzvtest::ReadyProgram::ReadyOn::givenDescriptor)
{
    // No line means no number: displayNumber stays at -1, which name() would turn into ":-1".
    if (server.readyLine().empty())
    {
        ADD_FAILURE() << "Xvfb did not start";
        server.stop();
        return;
    }

    displayNumber = std::atoi (server.readyLine().c_str());
}

void PrivateXServer::stop()
{
    server.stop();
}
