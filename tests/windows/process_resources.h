// What this process holds of the system: kernel handles, GDI objects and windows (its USER objects).
// Windows reports the three counts (GetProcessHandleCount, GetGuiResources); Wine 8 answers 0 to each, so
// where a report is 0 the objects are counted instead: kernel handles and GDI objects by asking for every
// handle value in turn whether it names a live object (Wine takes GDI handles in their 16-bit form too),
// windows by enumerating them. The tests check that each count sees an object they make.
#pragma once

#include <windows.h>

#include <string>

namespace morvaine::testing {

struct ResourceCount {
    DWORD count = 0;
    bool reported = false;  // false: the system reported nothing and the objects were counted one by one
};

struct ProcessResources {
    ResourceCount handles;
    ResourceCount gdiObjects;
    ResourceCount windows;
};

ProcessResources resourcesOfThisProcess();

// "handles 61 (counted), GDI objects 210 (counted), windows 143 (counted)"
std::string describe(const ProcessResources& resources);

}  // namespace morvaine::testing
