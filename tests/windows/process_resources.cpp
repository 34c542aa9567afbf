#include "process_resources.h"

#include <cstdint>

namespace morvaine::testing {
namespace {

// Kernel handles are multiples of 4, handed out lowest first; a process of this size that holds more than
// this many has leaked long since, and a count stuck at the bound still shows the leak.
constexpr std::uintptr_t kLastKernelHandle = 0x8000;
// GDI handles in their 16-bit form.
constexpr std::uintptr_t kFirstGdiHandle = 0x20;
constexpr std::uintptr_t kLastGdiHandle = 0xFFFF;

ResourceCount countKernelHandles() {
    DWORD reported = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &reported) && reported > 0) return {reported, true};
    DWORD n = 0;
    for (std::uintptr_t h = 4; h <= kLastKernelHandle; h += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags)) ++n;
    }
    return {n, false};
}

ResourceCount countGdiObjects() {
    if (const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return {reported, true};
    DWORD n = 0;
    for (std::uintptr_t h = kFirstGdiHandle; h <= kLastGdiHandle; ++h)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(h)) != 0) ++n;
    return {n, false};
}

BOOL CALLBACK countChild(HWND, LPARAM param) {
    ++*reinterpret_cast<DWORD*>(param);
    return TRUE;
}

// A window of this process and all its descendants.
void countFamily(HWND window, DWORD& n) {
    ++n;
    EnumChildWindows(window, countChild, reinterpret_cast<LPARAM>(&n));
}

BOOL CALLBACK countTopLevel(HWND window, LPARAM param) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == GetCurrentProcessId()) countFamily(window, *reinterpret_cast<DWORD*>(param));
    return TRUE;
}

// Every window of this process: the top-level ones, hidden or not, the message-only ones, and all their
// descendants.
ResourceCount countWindows() {
    if (const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)) return {reported, true};
    DWORD n = 0;
    EnumWindows(countTopLevel, reinterpret_cast<LPARAM>(&n));
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
        countTopLevel(w, reinterpret_cast<LPARAM>(&n));
    return {n, false};
}

std::string describeOne(const char* name, const ResourceCount& c) {
    return std::string(name) + " " + std::to_string(c.count) + (c.reported ? " (reported)" : " (counted)");
}

}  // namespace

ProcessResources resourcesOfThisProcess() { return {countKernelHandles(), countGdiObjects(), countWindows()}; }

std::string describe(const ProcessResources& r) {
    return describeOne("handles", r.handles) + ", " + describeOne("GDI objects", r.gdiObjects) + ", " +
           describeOne(r.windows.reported ? "USER objects" : "windows", r.windows);
}

}  // namespace morvaine::testing
