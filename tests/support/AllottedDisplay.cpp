/*
 * Turns the resource allotment CTest passes in the environment into an X display name and puts it
 * in DISPLAY, which stays as it was when no display can be read.
 */
#include "tests/support/AllottedDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kzvtest
{
const char* displayFromAllotment (const char* allotment, char* buffer, int bufferSize)
{
    if (bufferSize <= 0)
        return "";

    buffer[0] = '\0';

    if (allotment == nullptr || std::strncmp (allotment, "id:", 3) != 0)
        return buffer;

    const char* id = allotment + 3;
    const auto length = std::strcspn (id, ",");

    // The extra two are the colon and the terminator: id 12 needs 4 bytes. An id that does not fit
    // gives an empty string, since a shortened one would name another display.
    if (length == 0 || static_cast<int> (length) + 2 > bufferSize)
        return buffer;

    buffer[0] = ':';
    std::memcpy (buffer + 1, id, length);
    buffer[length + 1] = '\0';
    return buffer;
}

void useAllottedDisplay()
{
    // CTest names the resource types of group 0 in CTEST_RESOURCE_GROUP_0 and the allotment of
    // each in CTEST_RESOURCE_GROUP_0_<TYPE>.
    const char* count = std::getenv ("CTEST_RESOURCE_GROUP_COUNT");

    if (count == nullptr || std::atoi (count) < 1)
        return;

    char display[64];
    displayFromAllotment (std::getenv ("CTEST_RESOURCE_GROUP_0_DISPLAYS"), display, sizeof (display));

    if (display[0] != '\0')
        setenv ("DISPLAY", display, 1);
}
} // namespace kzvtest
