// The store of the window's runs, on a real file system: what a run's file
// holds, what a damaged or foreign file gives, a store that cannot be
// written, a write cut short, pruning, and two windows on one run.
#include "RunStore.h"

#include "effectlist.h"
#include "rollcontext.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A scratch folder, removed with everything in it.
struct TScratch {
    TScratch()
    {
        char pattern[] = "/tmp/quillovar-runstore.XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        Dir = pattern;
    }
    ~TScratch()
    {
        std::error_code ignored;
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(Dir, ignored);
    }
    std::string operator/(const std::string& name) const { return Dir + "/" + name; }
    std::string Dir;
};

// A run as the window makes it: its first sheet, then `commands`.
struct TRun {
    explicit TRun(const std::string& commands, std::uint32_t seed = 42) : History(seed, NoListFingerprint())
    {
        Dice.PlatformSeed = seed;
        for (const char c : commands)
            Add(c);
    }
    void Add(char command) { History.Run(static_cast<TRunCommand>(command), Dice, List); }
    TRollContext Dice;
    TEffectList List;
    TSessionHistory History;
};

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string Header(const std::string& reference)
{
    return "quillovar run 1\nbegan 2026-12-17T21:15:00.123Z\nlist /lists/Surges.txt\nreference " + reference + "\n";
}

TEST(RunStore, FolderFollowsTheStateHome)
{
    EXPECT_EQ(RunFolder(std::string("/state"), std::string("/home/me")), "/state/quillovar/runs");
    EXPECT_EQ(RunFolder(std::string("/state/"), std::nullopt), "/state/quillovar/runs");
    // Empty or relative: as if unset.
    EXPECT_EQ(RunFolder(std::string("state"), std::string("/home/me")), "/home/me/.local/state/quillovar/runs");
    EXPECT_EQ(RunFolder(std::string(""), std::string("/home/me/")), "/home/me/.local/state/quillovar/runs");
    EXPECT_EQ(RunFolder(std::nullopt, std::string("home")), std::nullopt);
}

TEST(RunStore, APathCannotForgeALine)
{
    const std::string odd = "/lists/a\nreference 1-s\n\\x41\x01\x7F\xE9.txt";
    const std::string escaped = EscapePath(odd);
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    EXPECT_EQ(escaped, "/lists/a\\x0Areference 1-s\\x0A\\x5Cx41\\x01\\x7F\xE9.txt");
    EXPECT_EQ(UnescapePath(escaped), odd);
    for (const char* bad : {"\\x4", "\\xZZ", "\\y41", "a\tb", ""})
        EXPECT_EQ(UnescapePath(bad), std::nullopt) << bad;
}

// Every sheet saved as it is made: the file holds the first sheet's
// reference and a letter for each later one, and reads back as the run.
TEST(RunStore, SavesEverySheetAndReadsItBack)
{
    TScratch scratch;
    const std::string folder = scratch / "state/quillovar/runs";
    TRun run("s");
    TRunRecorder recorder(folder, "/lists/with\nnewline.txt");
    EXPECT_EQ(recorder.Save(run.History), std::nullopt);
    ASSERT_FALSE(recorder.Path().empty());
    for (const char c : std::string("sdsdds")) {
        run.Add(c);
        EXPECT_EQ(recorder.Save(run.History), std::nullopt);
    }
    EXPECT_EQ(recorder.Saved(), 7u);

    const std::string bytes = ReadBytes(recorder.Path());
    EXPECT_TRUE(bytes.starts_with("quillovar run 1\nbegan 20")) << bytes;
    EXPECT_TRUE(bytes.ends_with("list /lists/with\\x0Anewline.txt\nreference 42-s-" +
                                FormatFingerprint(NoListFingerprint()) + "\nsdsdds"))
        << bytes;
    EXPECT_EQ((fs::status(recorder.Path()).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
    for (const std::string& made : {scratch / "state", scratch / "state/quillovar", folder})
        EXPECT_EQ((fs::status(made).permissions() & fs::perms::all), fs::perms::owner_all) << made;

    const TReadRun read = ReadRun(recorder.Path());
    ASSERT_TRUE(read.Run) << read.Why;
    EXPECT_EQ(read.Run->Sheets, 7u);
    EXPECT_EQ(read.Run->Dropped, 0u);
    EXPECT_EQ(read.Run->List, "/lists/with\nnewline.txt");
    EXPECT_EQ(read.Run->Last(), run.History.Reference(6));

    const TStoreListing listing = ListRuns(folder);
    ASSERT_EQ(listing.Runs.size(), 1u);
    EXPECT_TRUE(listing.Problems.empty());
    EXPECT_EQ(listing.Runs[0].Sheets, 7u);
    EXPECT_TRUE(listing.Runs[0].Later.empty()); // not asked for
}

// The history may run ahead of the saving (a run replayed before the
// recorder was given): the first save writes all of it.
TEST(RunStore, TheFirstSaveCatchesUp)
{
    TScratch scratch;
    TRun run("sdds");
    TRunRecorder recorder(scratch.Dir, std::nullopt);
    EXPECT_EQ(recorder.Save(run.History), std::nullopt);
    const TReadRun read = ReadRun(recorder.Path());
    ASSERT_TRUE(read.Run);
    EXPECT_EQ(read.Run->List, std::nullopt);
    EXPECT_EQ(read.Run->Last(), run.History.Reference(3));
}

// A file of the folder that holds no run is named with the reason and
// passed over; the runs beside it are still listed.
TEST(RunStore, DamagedAndForeignFilesArePassedOver)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Why; // empty: passed over in silence
    };
    const TCase cases[] = {
        {"foreign.run", "#!/bin/sh\necho hello\n", "it is no run saved by quillovar"},
        {"binary.run", std::string("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20), "it is no run saved by quillovar"},
        {"newer.run", "quillovar run 2\nbegan x\n", "saved by another version of quillovar (quillovar run 2)"},
        {"magic-cut.run", "quillovar ru", "its header is cut short"},
        {"header-cut.run", "quillovar run 1\nbegan 2026-12-17T21:15:00.123Z\nlist /li", "its header is cut short"},
        {"no-reference.run", "quillovar run 1\nbegan 2026-12-17T21:15:00.123Z\n", "its header is cut short"},
        {"bad-reference.run", Header("42-q"), "its reference is no reference"},
        {"bad-path.run", "quillovar run 1\nbegan x\nlist \\xZZ\nreference 1-s\n", "line 3 of its header holds no path"},
        {"unknown-line.run", "quillovar run 1\nbegan x\nowner me\nreference 1-s\n", "line 3 of its header is not"},
        {"no-began.run", "quillovar run 1\nreference 1-s\n", "line 2 of its header is not understood"},
        {"notes.txt", "my notes\n", "its name does not end in .run"},
        {"empty.run", "", ""},
    };
    TScratch scratch;
    TRun run("ss");
    TRunRecorder good(scratch.Dir, std::nullopt);
    ASSERT_EQ(good.Save(run.History), std::nullopt);
    for (const TCase& c : cases)
        WriteBytes(scratch / c.Name, c.Bytes);
    fs::create_directory(scratch / "folder.run");
    fs::create_symlink(good.Path(), scratch / "link.run");
    ASSERT_EQ(::mkfifo((scratch / "fifo.run").c_str(), 0600), 0);

    const TStoreListing listing = ListRuns(scratch.Dir);
    EXPECT_EQ(listing.Error, 0);
    ASSERT_EQ(listing.Runs.size(), 1u);
    EXPECT_EQ(listing.Runs[0].Path, good.Path());
    const auto why = [&](const std::string& name) -> std::optional<std::string> {
        for (const TStoreProblem& problem : listing.Problems)
            if (problem.Path == scratch / name)
                return problem.Why;
        return std::nullopt;
    };
    for (const TCase& c : cases) {
        if (*c.Why == '\0') {
            EXPECT_EQ(why(c.Name), std::nullopt) << c.Name;
            continue;
        }
        ASSERT_TRUE(why(c.Name)) << c.Name << " is not reported";
        EXPECT_NE(why(c.Name)->find(c.Why), std::string::npos) << c.Name << ": " << *why(c.Name);
        EXPECT_FALSE(ReadRun(scratch / c.Name).Run) << c.Name;
    }
    EXPECT_EQ(why("folder.run"), "it is no regular file");
    EXPECT_EQ(why("link.run"), "it is a symbolic link");
    EXPECT_EQ(why("fifo.run"), "it is no regular file");
}

// A write cut short (a power cut) leaves bytes that are no command after the
// last one: the run holds what comes before them; going on with it drops
// them before anything more is written.
TEST(RunStore, ATornTailIsDroppedAndSaid)
{
    TScratch scratch;
    const std::string path = scratch / "20261217T211500Z-1-00000000.run";
    TRun run("ssd");
    WriteBytes(path, Header(FormatReference(run.History.Reference(0))) + "sd" + std::string(5, '\0'));

    const TStoreListing listing = ListRuns(scratch.Dir);
    ASSERT_EQ(listing.Runs.size(), 1u);
    EXPECT_EQ(listing.Runs[0].Sheets, 3u);
    EXPECT_EQ(listing.Runs[0].Dropped, 5u);

    auto recorder = TRunRecorder::Continue(path);
    ASSERT_TRUE(recorder->Run());
    EXPECT_EQ(recorder->Stopped(), std::nullopt);
    EXPECT_EQ(recorder->Path(), path);
    EXPECT_EQ(recorder->Run()->Last(), run.History.Reference(2));
    run.Add('s');
    EXPECT_EQ(recorder->Save(run.History), std::nullopt);
    const TReadRun read = ReadRun(path);
    ASSERT_TRUE(read.Run);
    EXPECT_EQ(read.Run->Dropped, 0u);
    EXPECT_EQ(read.Run->Last(), run.History.Reference(3));
}

// A store that cannot be written stops the saving with one reason, given
// once, and leaves no damaged run behind.
TEST(RunStore, AStoreThatCannotBeWritten)
{
    struct TCase {
        const char* What;
        std::string (*Folder)(const TScratch&);
        rlim_t FileLimit; // 0: none
        const char* Why;
    };
    const TCase cases[] = {
        {"the state home is a file",
         [](const TScratch& s) {
             WriteBytes(s / "state", "a file");
             return s / "state/quillovar/runs";
         },
         0, "Not a directory"},
        {"a read-only folder",
         [](const TScratch& s) {
             fs::create_directory(s / "state");
             fs::permissions(s / "state", fs::perms::owner_read | fs::perms::owner_exec);
             return s / "state/quillovar/runs";
         },
         0, "Permission denied"},
        // A file that may not grow stands for a full disk.
        {"no room for the header", [](const TScratch& s) { return s.Dir; }, 16, "File too large"},
    };
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        if (std::string(c.What) == "a read-only folder" && ::geteuid() == 0) {
            std::printf("skipped '%s': root writes into any folder\n", c.What);
            continue;
        }
        TScratch scratch;
        const std::string folder = c.Folder(scratch);
        TRun run("sd");
        TRunRecorder recorder(folder, std::nullopt);
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        if (c.FileLimit != 0) {
            const rlimit limit{c.FileLimit, before.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        const std::optional<std::string> why = recorder.Save(run.History);
        ::setrlimit(RLIMIT_FSIZE, &before);
        ASSERT_TRUE(why);
        EXPECT_NE(why->find(c.Why), std::string::npos) << *why;
        EXPECT_EQ(recorder.Stopped(), why);
        run.Add('s');
        EXPECT_EQ(recorder.Save(run.History), std::nullopt) << "said twice";
        if (fs::is_directory(folder)) {
            const TStoreListing listing = ListRuns(folder);
            EXPECT_TRUE(listing.Runs.empty());
            EXPECT_TRUE(listing.Problems.empty());
        }
    }
    std::signal(SIGXFSZ, ignored);
}

// The disk fills up part way through a run: the saving stops, and the file
// holds the run up to the last sheet written.
TEST(RunStore, ADiskThatFillsUpLeavesTheRunSoFar)
{
    TScratch scratch;
    TRun run("s");
    TRunRecorder recorder(scratch.Dir, std::nullopt);
    ASSERT_EQ(recorder.Save(run.History), std::nullopt);
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    const rlimit limit{static_cast<rlim_t>(fs::file_size(recorder.Path()) + 2), before.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::optional<std::string> why;
    for (int i = 0; i < 4 && !why; ++i) {
        run.Add('s');
        why = recorder.Save(run.History);
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, ignored);
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("File too large"), std::string::npos) << *why;
    const TReadRun read = ReadRun(recorder.Path());
    ASSERT_TRUE(read.Run);
    EXPECT_EQ(read.Run->Sheets, 3u);
    EXPECT_EQ(read.Run->Last(), run.History.Reference(2));
}

// Two windows at once: each its own file.  A second window going on with a
// run that the first holds saves into a file of its own, and the first
// one's file stays as the first one writes it.
TEST(RunStore, TwoWindowsNeverShareAFile)
{
    TScratch scratch;
    TRun first("ss"), second("ddd", 7);
    TRunRecorder a(scratch.Dir, std::nullopt), b(scratch.Dir, std::nullopt);
    ASSERT_EQ(a.Save(first.History), std::nullopt);
    ASSERT_EQ(b.Save(second.History), std::nullopt);
    EXPECT_NE(a.Path(), b.Path());

    auto again = TRunRecorder::Continue(a.Path());
    ASSERT_TRUE(again->Run());
    EXPECT_TRUE(again->Path().empty()) << "the held file was opened for writing";
    TRun branch("ss");
    branch.Add('d');
    ASSERT_EQ(again->Save(branch.History), std::nullopt);
    EXPECT_NE(again->Path(), a.Path());
    first.Add('s');
    ASSERT_EQ(a.Save(first.History), std::nullopt);

    EXPECT_EQ(ReadRun(a.Path()).Run->Last(), first.History.Reference(3));
    EXPECT_EQ(ReadRun(again->Path()).Run->Last(), branch.History.Reference(3));
    EXPECT_EQ(ReadRun(again->Path()).Run->Began, ReadRun(a.Path()).Run->Began);
    EXPECT_EQ(ListRuns(scratch.Dir).Runs.size(), 3u);
}

// The newest runs are kept as a new one begins, but never one a window
// holds, nor a file of anything else.
TEST(RunStore, KeepsTheNewestRuns)
{
    TScratch scratch;
    const std::string run = Header("1-s-00000000");
    for (int i = 0; i < 110; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "20260101T000000Z-%d-00000000.run", i);
        WriteBytes(scratch / name, run);
        // Run i last changed i minutes after the first.
        const timespec times[2] = {{1'700'000'000 + 60 * i, 0}, {1'700'000'000 + 60 * i, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (scratch / name).c_str(), times, 0), 0);
    }
    WriteBytes(scratch / "notes.txt", "mine");
    WriteBytes(scratch / "old-foreign.run", "mine too");
    const timespec ancient[2] = {{1, 0}, {1, 0}};
    ::utimensat(AT_FDCWD, (scratch / "old-foreign.run").c_str(), ancient, 0);
    // The oldest run is held by a window.
    auto held = TRunRecorder::Continue(scratch / "20260101T000000Z-0-00000000.run");
    ASSERT_FALSE(held->Path().empty());

    TRun fresh("s");
    TRunRecorder recorder(scratch.Dir, std::nullopt);
    ASSERT_EQ(recorder.Save(fresh.History), std::nullopt);

    const TStoreListing listing = ListRuns(scratch.Dir);
    // The newest 99 and the new one, and the held one.
    ASSERT_EQ(listing.Runs.size(), KeptRuns + 1);
    EXPECT_EQ(listing.Runs.front().Path, recorder.Path());
    EXPECT_EQ(listing.Runs[1].Path, scratch / "20260101T000000Z-109-00000000.run");
    EXPECT_EQ(listing.Runs[KeptRuns - 1].Path, scratch / "20260101T000000Z-11-00000000.run");
    EXPECT_EQ(listing.Runs.back().Path, held->Path());
    EXPECT_TRUE(fs::exists(scratch / "notes.txt"));
    EXPECT_TRUE(fs::exists(scratch / "old-foreign.run"));
}

} // namespace
