/*
 * Finds a door by exact name in the table from Doors.h.
 */
#include "tests/fuzz/doors/Doors.h"

#include <cstring>

const FuzzDoor* findFuzzDoor (const char* name)
{
    for (const auto& door : fuzzDoors)
        if (std::strcmp (door.name, name) == 0)
            return &door;

    return nullptr;
}
