// standin.exe: a small program that stands in for the game where the real one is absent. It holds the
// factory values at the game's addresses under a window titled like the game's.
//
//   standin.exe [--car CODE] [--tuned]
//     CODE: a catalogued code, any three characters, or "none"; default XFG
//     --tuned: two fields of each editable car start away from the factory values
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game_memory.h"
#include "standin_window.h"

namespace {

std::vector<std::string> splitArguments(const char* commandLine) {
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    bool any = false;
    for (const char* p = commandLine; p && *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            any = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (any) arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current += *p;
            any = true;
        }
    }
    if (any) arguments.push_back(current);
    return arguments;
}

// The code to load at start, or nothing after a command line that cannot be used.
bool startCode(const std::vector<std::string>& arguments, std::string& code, bool& tuned) {
    code = "XFG";
    tuned = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--tuned") {
            tuned = true;
            continue;
        }
        if (arguments[i] != "--car" || i + 1 >= arguments.size()) return false;
        const std::string& value = arguments[++i];
        if (value == "none") {
            code.clear();
        } else if (value.size() == 3) {
            code = value;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    using namespace morvaine::standin;

    std::string code;
    bool tuned = false;
    if (!startCode(splitArguments(commandLine), code, tuned)) {
        std::fputs("usage: standin.exe [--car CODE] [--tuned]   (CODE: three characters, or none)\n", stderr);
        return 2;
    }

    // Memory first: once the window can be found, everything the editor reads is in place.
    std::string error;
    if (!placeGameMemory(error)) {
        std::fprintf(stderr, "standin: %s\n", error.c_str());
        return 3;
    }
    writeFactoryValues();
    if (tuned) writeTunedValues();
    loadCar(code);

    StandinWindow window;
    if (!window.create(instance, show)) {
        std::fputs("standin: cannot create the window\n", stderr);
        return 4;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
