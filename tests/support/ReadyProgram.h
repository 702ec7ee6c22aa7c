#pragma once

#include <functional>
#include <string>
#include <vector>

// A program a test starts in a child process of its own (a server, a stand-in for a desktop
// service), which says on a pipe that it is ready: a display number, an address, a word. The
// child ends with the thread that started it, should the test's process die first.
namespace kzvtest
{
class ReadyProgram
{
public:
    // Where the program writes its ready line: a descriptor it is told of among its arguments,
    // or its standard output.
    enum class ReadyOn
    {
        givenDescriptor,
        standardOutput
    };

    // Starts the program the arguments name (the first is looked up in PATH), made before the
    // fork from the pipe's writing end, and waits for its first line. Its standard streams go
    // nowhere but where the ready line goes.
    ReadyProgram (const std::function<std::vector<std::string> (int readyDescriptor)>& arguments, ReadyOn readyOn);
    ~ReadyProgram();

    ReadyProgram (const ReadyProgram&) = delete;
    ReadyProgram& operator= (const ReadyProgram&) = delete;

    // Whether the program is running; its ready line, empty when it ended before it wrote one.
    bool isRunning() const { return process > 0; }
    const std::string& readyLine() const { return line; }

    // Ends the program and waits until it is gone.
    void stop();

private:
    int process = -1;
    std::string line;
};
} // namespace kzvtest
