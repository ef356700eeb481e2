// The exit statuses of the program: the window's and each command's.
//
// Within a command a number means one thing, as with grep and diff: 0 done;
// 1 done, with an outcome the caller may act on (each command's own, below);
// 2 trouble: bad usage, a file that cannot be read or made, output that
// could not be written, memory that ran out.  roll has no 1.
#pragma once

namespace exitstatus {

inline constexpr int Done = 0;

// check: the list holds something its author may not expect.
inline constexpr int Findings = 1;
// edit: the list is ready, but the editor could not be opened.
inline constexpr int EditorFailed = 1;
// import: some lines of the table were not read, or it holds no row.
inline constexpr int LinesNotRead = 1;
// The window cannot open: no display, or its platform cannot start.
inline constexpr int NoWindow = 1;

// The arguments are wrong.
inline constexpr int Usage = 2;
// Output that could not be written: trouble for every command, never to be
// taken for one of the outcomes above.
inline constexpr int WriteFailed = 2;
// roll, check: the effect list is there but cannot be read.
inline constexpr int ListUnreadable = 2;
// edit: the user's list or its folder cannot be created.
inline constexpr int CannotCreate = 2;
// import: the table cannot be read, or the list cannot be written.
inline constexpr int ImportFailed = 2;
// The memory ran out.
inline constexpr int OutOfMemory = 2;
// Any other error.
inline constexpr int Failed = 2;

} // namespace exitstatus
