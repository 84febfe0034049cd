#pragma once
// What the run before this one left when it stopped on a fatal signal: the
// crash reporter's note (crash_note.txt in the data directory). At start it is
// logged, kept as crash_note-YYYYMMDD-HHMMSS.txt (the time it was written;
// the newest kCrashNotesKept are kept), and the player is told once.
#include <cstddef>

namespace crash_notes {

inline constexpr size_t kCrashNotesKept = 5;

// Looks for a note in the current run's data directory.
void ReportEarlierCrash();

}  // namespace crash_notes
