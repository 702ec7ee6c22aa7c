#include "tests/host/PrivateXServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

PrivateXServer::PrivateXServer()
{
    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
    {
        ADD_FAILURE() << "no pipe";
        return;
    }

    const auto child = fork();

    if (child == 0)
    {
        // The server writes its display number to the pipe once it takes connections.
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        close (pipeEnds[0]);
        const auto quiet = open ("/dev/null", O_WRONLY);
        dup2 (quiet, STDOUT_FILENO);
        dup2 (quiet, STDERR_FILENO);
        const auto fd = std::to_string (pipeEnds[1]);
        execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                static_cast<char*> (nullptr));
        _exit (127);
    }

    close (pipeEnds[1]);

    if (child < 0)
    {
        close (pipeEnds[0]);
        ADD_FAILURE() << "no process for Xvfb";
        return;
    }

    process = child;
    std::string text;
    char c = 0;

    while (true)
    {
        const auto count = read (pipeEnds[0], &c, 1);

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0 || c == '\n')
            break;

        text += c;
    }

    close (pipeEnds[0]);

    if (text.empty())
    {
        ADD_FAILURE() << "Xvfb did not start";
        stop();
        return;
    }

    displayNumber = std::atoi (text.c_str());
}

PrivateXServer::~PrivateXServer()
{
    stop();
}

void PrivateXServer::stop()
{
    if (process <= 0)
        return;

    kill (process, SIGTERM);

    while (waitpid (process, nullptr, 0) < 0 && errno == EINTR)
    {
    }

    process = -1;
}
