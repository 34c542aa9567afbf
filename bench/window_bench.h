// What the user waits for inside the window, measured in the benchmark's own process: the real main
// window against the real process adapter and the stand-in game, each operation beside its bare
// equivalent (see bare_pages.h), alternating; and where the time of a start-up, a car load and a
// keystroke goes.
#pragma once

#include "sampler.h"
#include "windows/standin_process.h"

namespace morvaine::bench {

// A car load, a keystroke, a page switch and an Apply, ours beside bare; the stand-in runs with the XR GT.
// With a profiler, the same operations run under it and nothing is printed.
void benchWindow(testing::StandinProcess& game, int repetitions, Sampler* profile);

// A preset load by slot 1's hotkey, the game's window in front, beside the same preset loaded with the
// Load button, each until its last write into the game has returned.
void benchHotkeyLoad(testing::StandinProcess& game, int repetitions);

// A setup pasted from the clipboard (Morvaine's own format, then the readable text alone) to the Compare
// window showing its rows, beside the same setup compared from a file with "Compare...".
void benchPasteCompare(testing::StandinProcess& game, int repetitions);

// The window's start-up in phases, the creation of its controls by kind, and the factory marks.
void profileWindowStart(int repetitions, Sampler& sampler);

}  // namespace morvaine::bench
