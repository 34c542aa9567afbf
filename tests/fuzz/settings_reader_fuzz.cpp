// Arbitrary bytes as a settings file, read as the program reads it at start and before each change.
//
// Beyond "no crash" and bounded time: what is read is written as lines that read back as exactly the same
// settings with nothing skipped (what the writer writes, the reader reads), and writing that again gives
// the same text; every key read is one RegisterHotKey could take, and no key is bound twice.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "settings oracle failed: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > morvaine::kSettingsMaxRead) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const morvaine::SettingsReading reading = morvaine::parseSettings(text);
    const morvaine::Settings& settings = reading.settings;
    for (std::size_t a = 0; a < settings.keys.size(); ++a) {
        if (!settings.keys[a].bound()) continue;
        if (!morvaine::isHotkey(settings.keys[a])) fail("a key RegisterHotKey cannot take");
        for (std::size_t b = a + 1; b < settings.keys.size(); ++b)
            if (settings.keys[a] == settings.keys[b]) fail("one key bound to two actions");
    }
    const std::string written = morvaine::formatSettings(settings);
    const morvaine::SettingsReading back = morvaine::parseSettings(written);
    if (back.skipped != 0) fail("the writer wrote a line the reader skips");
    if (!(back.settings == settings)) fail("what was read does not read back");
    if (morvaine::formatSettings(back.settings) != written) fail("writing again gives another text");
    return 0;
}
