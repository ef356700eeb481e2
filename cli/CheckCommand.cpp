// `quillovar check`: what the loader makes of an effect list, one finding a
// line with its line number.
#include "Command.h"

#include "ExitStatus.h"
#include "Formats.h"
#include "Help.h"
#include "checkreport.h"
#include "effectlist.h"
#include "listcheck.h"
#include "tableimport.h"
#include "textencoding.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace {

struct TCheckOptions {
    std::optional<std::string> File; // bytes; none: the list looked for; "-": standard input
};

constexpr const char* StandardInputName = "(standard input)";

QString Description()
{
    return QStringLiteral(
               "Reads an effect list and reports, one line each with its line number, what the loader will do that\n"
               "its author may not expect. A finding that repeats on more than 10 lines is reported on the first 10,\n"
               "then counted; past 100 findings of one kind, the lines that hold more are counted, not listed. The\n"
               "last line counts the templates and says how the list is read: as UTF-8 when it begins with a UTF-8\n"
               "byte order mark, or is all valid UTF-8 with at least one character past ASCII; otherwise byte for\n"
               "byte, as Windows-1252. A file that reads as a table rather than a list is told first, with the\n"
               "import command that makes a list of it.\n"
               "Exit status: 0 nothing to report, 1 findings, 2 trouble: bad usage, the file cannot be read, or the\n"
               "report cannot be written.\n"
               "With FILE - it checks standard input. Without FILE it checks the list that the window would use,\n"
               "and first says which one.\n\n") +
           ListOrder("FILE");
}

std::variant<TCheckOptions, int> Parse(const TCommandArgs& args, TOutput& out, TOutput& err)
{
    TCommandParser parser(args, Description());
    parser.AddPositional(QStringLiteral("FILE"),
                         QStringLiteral("The effect list, - for standard input (default: looked for as below)."),
                         QStringLiteral("[FILE]"));
    if (const auto done = parser.Parse(out, err))
        return *done;
    const QStringList files = parser.Positional();
    if (files.size() > 1)
        return UsageError(err, QStringLiteral("check takes one file"));
    TCheckOptions options;
    if (!files.isEmpty())
        options.File = Bytes(files.first());
    return options;
}

// A list is read twice, and only a regular file can be read again: any
// other (standard input, a pipe, a FIFO, a device) is copied to a temporary
// file as it is read, once, and the copy read instead.  The copy goes when
// it is closed.
struct TCloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TSpool = std::unique_ptr<std::FILE, TCloseFile>;
using TTake = std::function<bool(std::string_view)>;

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// `read` reads the list once, with the loader's limit and errors.
TSpool Spool(const std::function<void(const TTake&)>& read)
{
    TSpool spool(std::tmpfile());
    if (!spool)
        throw EInOutError(errno);
    const int fd = ::fileno(spool.get());
    read([fd](std::string_view chunk) {
        while (!chunk.empty()) {
            const ssize_t put = ::write(fd, chunk.data(), chunk.size());
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                throw EInOutError(put < 0 ? errno : EIO);
            chunk.remove_prefix(static_cast<std::size_t>(put));
        }
        return true;
    });
    return spool;
}

// A finding's text is the program's 8-bit text (the characters a line
// shows, as Windows-1252), written out as UTF-8.
std::string FindingText(std::string_view path, TListFinding finding)
{
    finding.Text = Windows1252ToUtf8(finding.Text);
    return FindingLine(path, finding);
}

// A path as a shell word: quoted unless it is plain.
std::string ShellWord(const std::string& path)
{
    if (!path.empty() &&
        path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/+-") ==
            std::string::npos)
        return path;
    std::string quoted = "'";
    for (const char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The bytes of the list's start that tell whether it is a table.
constexpr std::size_t LookedAt = 65536;

// "this looks like a d100 table: ..." when the start of the list reads
// better as a table than as an effect list; empty otherwise.
std::string TableAdvice(const std::string& start, const std::string& file)
{
    // Whole lines only.
    const std::size_t end = start.size() < LookedAt ? start.size() : start.find_last_of("\r\n") + 1;
    const std::string_view lines = std::string_view(start).substr(0, end);
    if (!LooksLikeTable(lines))
        return {};
    const TTableImport import = ImportTable(lines);
    if (import.Rows == 0)
        return {};
    const std::string what =
        import.HasDie() ? "a d" + std::to_string(import.Highest - import.Lowest + 1) + " table"
                        : std::string(import.Form == TTableForm::Plain ? "a plain list of effects" : "a table");
    return "this looks like " + what + ": `" + Bytes(Program) + " import " + ShellWord(file) +
           " -o Surges.txt` makes an effect list of it";
}

int Check(const TCheckOptions& options, TOutput& out, TOutput& err)
{
    const bool fromInput = options.File == "-";
    const TListChoice chosen =
        fromInput ? TListChoice{StandardInputName, TListSource::Option, 0} : ChooseList(options.File);
    const std::string& path = chosen.Path;
    if (chosen.Source != TListSource::Option && chosen.Source != TListSource::None) {
        out << "Checking " << path << " (" << DescribeSource(chosen.Source) << ")\n";
        out.Flush();
    }

    // Read with the loader's own rules, so that the errors are the ones the
    // window would show.  A first pass tells how the loader reads the list,
    // which the whole file decides; it mostly ends within the first lines.
    TSpool spool;
    const auto read = [&](const TTake& take) {
        if (!spool) {
            ReadEffectListFile(path, take);
            return;
        }
        if (::lseek(::fileno(spool.get()), 0, SEEK_SET) != 0)
            throw EInOutError(errno);
        ReadEffectListStream(::fileno(spool.get()), take);
    };
    TListEncodingSniffer sniffer;
    std::string start; // of the list, to tell a table
    try {
        if (fromInput)
            spool = Spool([](const TTake& take) { ReadEffectListStream(STDIN_FILENO, take); });
        else if (!IsRegularFile(path)) // or missing: the first read tells why
            spool = Spool([&](const TTake& take) { ReadEffectListFile(path, take, TFifoWait::ForWriter); });
        read([&](std::string_view chunk) {
            if (start.size() < LookedAt)
                start.append(chunk.substr(0, LookedAt - start.size()));
            return sniffer.Feed(chunk) || start.size() < LookedAt;
        });
    } catch (const EInOutError& e) {
        out.Flush();
        ReportLoadError(err, path, e);
        if (chosen.Source == TListSource::None)
            ReportNoList(err);
        return exitstatus::ListUnreadable;
    }

    // A table is told first: its findings say little that import does not mend.
    const std::string advice = TableAdvice(start, fromInput ? "-" : path);
    start.clear();
    start.shrink_to_fit();
    if (!advice.empty())
        out << path << ": " << advice << "\n";
    bool found = !advice.empty();
    bool pending = false; // findings not yet written out
    TListCheck check(
        [&](const TListFinding& finding) {
            found = pending = true;
            out << FindingText(path, finding) << "\n";
        },
        sniffer.Encoding());
    // The loader stops at a Ctrl-Z; past it the check only looks for text,
    // and what the loader never reads cannot fail it.
    try {
        read([&](std::string_view chunk) {
            const bool more = check.Feed(chunk);
            if (pending) // each finding goes out with the chunk that shows it
                out.Flush();
            pending = false;
            return more;
        });
    } catch (const EInOutError& e) {
        if (!check.SawCtrlZ()) {
            out.Flush();
            ReportLoadError(err, path, e);
            return exitstatus::ListUnreadable;
        }
    }
    check.Finish();
    out << CheckSummaryLine(check.Templates(), check.SeeEffect(), check.Encoding()) << "\n";
    return found ? exitstatus::Findings : exitstatus::Done;
}

} // namespace

const TCommand CheckCommand{"check", "report what the loader makes of an effect list", ParseThenDo<Parse, Check>};
