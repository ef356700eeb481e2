// `quillovar runs`: the runs the window has saved, newest first, one a line.
#include "Command.h"

#include "ExitStatus.h"
#include "Formats.h"
#include "RunStore.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <ctime>
#include <variant>

namespace {

// Set by --json; without it each run prints as a line of plain text.
struct TRunsOptions {
    bool Json = false;
};

QString Description()
{
    return QStringLiteral(
        "Lists the runs that the window has saved, newest first, one a line: the reference of the run's last\n"
        "sheet, when the run last changed (UTC), its number of sheets and the path of its effect list, or\n"
        "(no list). 'quillovar --replay REF' shows that sheet again; 'quillovar --continue' goes on with the\n"
        "newest run. The window saves every sheet as it is shown, in $XDG_STATE_HOME/quillovar/runs/\n"
        "(by default ~/.local/state/quillovar/runs/), and keeps the newest 100 runs.\n"
        "A file there that holds no run is named on stderr and passed over.\n\n"
        "Exit status: 0 done, 2 trouble: bad usage, the folder cannot be read, or the list cannot be\n"
        "written.");
}

// Either the options or an exit status: a result the parser returns itself ends the command before
// any folder is read, and any positional argument is a usage error naming only the first.
std::variant<TRunsOptions, int> Parse(const TCommandArgs& args, TOutput& out, TOutput& err)
{
    TCommandParser parser(args, Description());
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Print one JSON object a line: reference, changed, sheets, list, began, file."));
    parser.Add(json);
    if (const auto done = parser.Parse(out, err))
        return *done;
    if (!parser.Positional().isEmpty())
        return UsageError(err, QStringLiteral("runs takes no arguments: '%1'").arg(parser.Positional().first()));
    return TRunsOptions{.Json = parser.IsSet(json)};
}

// Whole seconds in UTC, the nanoseconds dropped: tv_sec 0 gives "1970-01-01T00:00:00Z", 20
// characters and a NUL within the 32 bytes.
std::string Stamp(const std::timespec& when)
{
    std::tm utc{};
    ::gmtime_r(&when.tv_sec, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The path is escaped as a header escapes it, so that a control character in a file name cannot
// break the stderr line.
void Say(TOutput& err, const std::string& path, const std::string& why)
{
    err << Utf8(Program) << ": " << EscapePath(path) << ": " << why << "\n";
}

// Problems and the folder's failure go to stderr. Only a missing folder name or an unreadable
// folder fails the command. A folder not made yet lists nothing and still exits with Done.
int Runs(const TRunsOptions& options, TOutput& out, TOutput& err)
{
    const std::optional<std::string> folder = RunFolder();
    if (!folder) {
        err << Utf8(Program)
            << ": no folder for the saved runs: neither $XDG_STATE_HOME nor $HOME is an "
               "absolute path\n";
        return exitstatus::Failed;
    }
    const TStoreListing listing = ListRuns(*folder);
    if (listing.Error != 0) {
        Say(err, *folder, std::string("cannot read the folder: ") + std::strerror(listing.Error));
        return exitstatus::Failed;
    }
    for (const TStoreProblem& problem : listing.Problems)
        Say(err, problem.Path, problem.Why + "; passed over");
    // Sends the problem lines out before the first run is read again and printed.
    err.Flush();
    // Each run read again, commands and all, as it is printed: one at a
    // time in memory.
    for (const TSavedRun& found : listing.Runs) {
        // A file pruned or removed since the listing reads as the text of ENOENT and is skipped
        // without a word, as is a failure with no reason given.
        const TReadRun read = ReadRun(found.Path);
        if (!read.Run) {
            if (!read.Why.empty() && read.Why != std::strerror(ENOENT))
                Say(err, found.Path, read.Why + "; passed over");
            continue;
        }
        const TSavedRun& run = *read.Run;
        // The run is still printed, as its file holds it up to the last command.
        if (run.Dropped > 0)
            Say(err, run.Path,
                std::to_string(run.Dropped) + " bytes after its last command are none (a write cut short); left out");
        // The reference printed is that of the run's last sheet, rebuilt from its first and its
        // later commands.
        const std::string reference = FormatReference(run.Last());
        if (options.Json) {
            QJsonObject line{
                {QStringLiteral("reference"), QString::fromLatin1(reference)},
                {QStringLiteral("changed"), QString::fromLatin1(Stamp(run.Changed))},
                {QStringLiteral("sheets"), static_cast<qint64>(run.Sheets)},
                {QStringLiteral("list"), run.List ? QJsonValue(QString::fromUtf8(*run.List)) : QJsonValue()},
                {QStringLiteral("began"), QString::fromLatin1(run.Began)},
                {QStringLiteral("file"), QString::fromUtf8(run.Path)},
            };
            out << QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString() << "\n";
        } else {
            // With a list of two sheets: "REF  STAMP  2 sheets  /path"; the text form escapes the
            // list path, the JSON form gives it as decoded UTF-8 and null when there is none.
            out << reference << "  " << Stamp(run.Changed) << "  " << static_cast<unsigned long long>(run.Sheets)
                << (run.Sheets == 1 ? " sheet  " : " sheets  ") << (run.List ? EscapePath(*run.List) : "(no list)")
                << "\n";
        }
    }
    return exitstatus::Done;
}

} // namespace

// Parse runs first and Runs only with the options it returns.
const TCommand RunsCommand{"runs", "list the runs the window has saved, newest first", ParseThenDo<Parse, Runs>};
