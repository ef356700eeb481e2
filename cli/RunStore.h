// The window's runs, saved as they are made, so that a run outlives its
// window: one file a run in $XDG_STATE_HOME/quillovar/runs/ (by default
// ~/.local/state/quillovar/runs/), the folders made 0700 and the files 0600.
//
// A run's file is named for when it began, the window's process and a
// random number ("20261217T211500Z-4242-9f3a0c1e.run") and holds
//
//   quillovar run 1                  what the file is, and its version
//   began 2026-12-17T21:15:00.123Z   when the run began (UTC)
//   list /home/me/Surges.txt         the effect list's path (none: no line)
//   reference 42-s-1a2b3c4d          the reference of the run's first sheet
//   sdssd...                         one letter for each later command
//
// The header is written once, in one write; then each new sheet appends its
// command's letter.  A list path's control characters and backslashes are
// written as \xNN, so that no path can end a line.  When it last changed is
// the file's modification time.  A file whose letters end in bytes that are
// no command (a write cut short by a power cut) holds the run up to them:
// the rest is dropped, and said.  An empty file is a run whose first sheet
// was never written: it holds nothing, and is passed over in silence.
//
// A window holds its run's file locked (flock) while it saves into it: a
// second window that goes on with that run saves into a file of its own,
// and a locked file is never pruned.
#pragma once

#include "reference.h"
#include "session.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The store keeps this many runs: the oldest go as a new run begins.
inline constexpr std::size_t KeptRuns = 100;
// The longest run file read or written: at one byte a command, some 64
// million sheets.  Saving stops there; a longer file is not read.
inline constexpr std::size_t MaxRunFileBytes = std::size_t{64} << 20;

// The folder of the saved runs from $XDG_STATE_HOME and $HOME as given;
// none when neither names an absolute folder.
std::optional<std::string> RunFolder(const std::optional<std::string>& stateHome,
                                     const std::optional<std::string>& home);
// The same from this process's environment.
std::optional<std::string> RunFolder();

// A path in a header line: control characters and "\" as \xNN.
std::string EscapePath(const std::string& path);
// The path back, or none when `escaped` is no such text.
std::optional<std::string> UnescapePath(const std::string& escaped);

// One saved run, as its file holds it.
struct TSavedRun {
    std::string Path; // the file
    std::string Began;
    std::optional<std::string> List;
    TReference First;      // the reference of its first sheet
    std::string Later;     // the commands after the first sheet; read only when asked
    std::size_t Sheets;    // the first sheet and the later ones
    std::size_t Dropped;   // bytes after the last command that are none
    std::timespec Changed; // the file's modification time

    // The reference of its last sheet.
    TReference Last() const;
};

// A file of the folder that holds no run, and why.
struct TStoreProblem {
    std::string Path;
    std::string Why;
};

struct TStoreListing {
    std::vector<TSavedRun> Runs; // newest first, by when each last changed
    std::vector<TStoreProblem> Problems;
    // The system's error number when the folder itself could not be read;
    // a folder not there yet holds no runs and is no error.
    int Error = 0;
};

// Every run in `folder`, each file read to its end (its later commands kept
// with `withCommands`) but none replayed.
TStoreListing ListRuns(const std::string& folder, bool withCommands = false);

// The run in the file at `path`, commands included, or why it holds none.
struct TReadRun {
    std::optional<TSavedRun> Run;
    std::string Why;
};
TReadRun ReadRun(const std::string& path);

// Saves one run of the window: every sheet as it is made.  Writes go to the
// page cache at once, so a process killed at any moment loses nothing that
// was written; a thread of its own flushes them to the disk, so the window
// never waits for it.  The first failure stops the saving for good.
class TRunRecorder {
public:
    // A new run in `folder`: its file is made, and the oldest runs beyond
    // KeptRuns pruned, by the first Save.  `began` is when it began, as a
    // header writes it (empty: now).
    TRunRecorder(std::string folder, std::optional<std::string> list, std::string began = {});
    // Goes on with the run in the file at `path`: takes its lock and drops
    // whatever follows its last command.  When another window holds it, the
    // run goes on in a new file of its own, begun at the same time.  The
    // run as the file holds it is in Run(), unless Stopped() says why not.
    static std::unique_ptr<TRunRecorder> Continue(const std::string& path);
    ~TRunRecorder(); // never waits for the disk
    TRunRecorder(const TRunRecorder&) = delete;
    TRunRecorder& operator=(const TRunRecorder&) = delete;

    // Saves the sheets of `history` that are not saved yet.  Returns why the
    // saving stopped, the first time it stops, and nothing otherwise.
    std::optional<std::string> Save(const TSessionHistory& history);

    // Why saving stopped, or none while it goes on.
    const std::optional<std::string>& Stopped() const { return Problem; }
    // The file, once made or opened.
    const std::string& Path() const { return FilePath; }
    // The sheets saved.
    std::size_t Saved() const { return SavedSheets; }
    // The run as its file held it (Continue).
    const std::optional<TSavedRun>& Run() const { return Continued; }

private:
    struct TSync;

    // Lets the file go: unlocked now, closed once its last flush is done.
    void Release();
    std::optional<std::string> Stop(std::string why);
    std::optional<std::string> Create(const TSessionHistory& history);
    void StartSync(bool folderToo);

    std::string Folder;
    std::optional<std::string> List;
    std::string Began;
    std::string FilePath;
    int Fd = -1;
    std::size_t FileBytes = 0;
    std::size_t SavedSheets = 0;
    std::optional<std::string> Problem;
    std::optional<TSavedRun> Continued;
    std::shared_ptr<TSync> Sync;
};
