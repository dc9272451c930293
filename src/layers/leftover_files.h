#pragma once
// Temporary files that earlier runs left in the working directory: a run ended by SIGKILL, a power cut or
// the system's out-of-memory killer removes nothing, and its unfinished panel files can be hundreds of MB.

namespace kestrow {

/// Looks for "kestrow-<pid>-<n>.tmp" and "kestrow-<pid>-<n>.old" files of other processes in the working
/// directory and names each in a warning. A ".tmp" file (an unfinished output) of a process that no longer
/// exists is removed; one of a living process (a run still writing, or another program that now has the
/// number) is left alone. A ".old" file is never removed: it holds a file that a run which ended while
/// putting its panel in place was replacing (one of a living process, a run putting its panel in place
/// right now, is not named).
void clean_leftover_files();

}  // namespace kestrow
