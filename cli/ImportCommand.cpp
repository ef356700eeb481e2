// `quillovar import`: reads a published table (a d100 or d20 table, a
// markdown or CSV table with a range column, or plain lines) and writes the
// effect list it makes, on stdout or into a new file; what it read, and
// what not, goes to stderr.
#include "ImportCommand.h"

#include "Command.h"
#include "ExitStatus.h"
#include "Formats.h"
#include "Text.h"
#include "effectlist.h"
#include "tableimport.h"
#include "textencoding.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

ENewFileError::ENewFileError(int error) : std::runtime_error(std::strerror(error)), Error(error) {}

namespace {

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR)
                continue;
            throw ENewFileError(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
}

// Writes, flushes to the disk and closes; throws ENewFileError, the file
// closed.
void WriteAndClose(int fd, std::string_view bytes)
{
    try {
        WriteAll(fd, bytes);
        if (::fsync(fd) != 0)
            throw ENewFileError(errno);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        throw ENewFileError(errno);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that a signal must not leave behind: the temporary file while
// it is written, or, where the file system has no hard links, the new file
// itself until it is whole.  Held where the handler reads it without
// taking anything: its path in a buffer of its own, and whether it is set.
char UnfinishedPath[PATH_MAX];
volatile std::sig_atomic_t Unfinished = 0;

constexpr int Ending[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the unfinished file, then ends the program by the signal itself,
// as it would have ended it: the exit status is the signal's.
extern "C" void RemoveUnfinished(int signal)
{
    if (Unfinished)
        ::unlink(UnfinishedPath);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal); // held until this handler returns
}

// While it stands, SIGINT, SIGTERM and SIGHUP remove the file it names
// before they end the program (those ignored stay ignored); when it goes,
// the file it still names is removed, as an exception leaves it.
class TUnfinished {
public:
    TUnfinished()
    {
        sigemptyset(&Held);
        for (std::size_t k = 0; k < std::size(Ending); ++k) {
            sigaddset(&Held, Ending[k]);
            struct sigaction action {};
            action.sa_handler = RemoveUnfinished;
            sigemptyset(&action.sa_mask);
            Caught[k] = ::sigaction(Ending[k], nullptr, &Before[k]) == 0 && Before[k].sa_handler != SIG_IGN &&
                        ::sigaction(Ending[k], &action, nullptr) == 0;
        }
    }
    ~TUnfinished()
    {
        Forget(true);
        for (std::size_t k = 0; k < std::size(Ending); ++k)
            if (Caught[k])
                ::sigaction(Ending[k], &Before[k], nullptr);
    }
    TUnfinished(const TUnfinished&) = delete;
    TUnfinished& operator=(const TUnfinished&) = delete;

    // Creates the file (from a mkostemp template when `temporary`, else
    // only if absent) and names it, the signals held in between so that one
    // that comes finds it named.  Throws ENewFileError.
    int Create(const std::string& path, bool temporary)
    {
        if (path.size() >= sizeof UnfinishedPath)
            throw ENewFileError(ENAMETOOLONG);
        sigset_t before;
        ::pthread_sigmask(SIG_BLOCK, &Held, &before);
        std::memcpy(UnfinishedPath, path.c_str(), path.size() + 1);
        const int fd = temporary ? ::mkostemp(UnfinishedPath, O_CLOEXEC)
                                 : ::open(UnfinishedPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        const int error = errno;
        Unfinished = fd >= 0 ? 1 : 0;
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (fd < 0)
            throw ENewFileError(error);
        return fd;
    }
    const char* Path() const { return UnfinishedPath; }
    // Names no file any more; removes the one it named when `remove`.
    void Forget(bool remove)
    {
        sigset_t before;
        ::pthread_sigmask(SIG_BLOCK, &Held, &before);
        if (Unfinished && remove)
            ::unlink(UnfinishedPath);
        Unfinished = 0;
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

private:
    sigset_t Held;
    struct sigaction Before[std::size(Ending)];
    bool Caught[std::size(Ending)] = {};
};

} // namespace

void WriteNewFile(const std::string& path, std::string_view bytes)
{
    // A name that is taken (a dangling link included) is refused before
    // anything is made; link() below refuses one taken meanwhile.
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0)
        throw ENewFileError(EEXIST);
    TUnfinished unfinished;
    int fd = unfinished.Create(FolderOf(path) + "/.quillovar-import-XXXXXX", true);
    // As open() would make it: the user's umask on rw-rw-rw-.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0) {
        const int error = errno;
        ::close(fd);
        throw ENewFileError(error);
    }
    WriteAndClose(fd, bytes);
    if (::link(unfinished.Path(), path.c_str()) == 0)
        return; // the temporary file goes with `unfinished`
    const int error = errno;
    if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != ENOSYS)
        throw ENewFileError(error);
    // No hard links here: the file is made only if absent, and removed
    // again when it cannot be written whole.
    unfinished.Forget(true);
    fd = unfinished.Create(path, false);
    WriteAndClose(fd, bytes);
    unfinished.Forget(false);
}

namespace {

struct TImportOptions {
    std::string File;                  // bytes; "-": standard input
    std::optional<std::string> Output; // bytes; none: standard output
    bool Foundry = false;              // --to foundry: a Foundry VTT roll table in place of the list
};

// The roll table's name: the table file's, without its folder and its
// extension, as UTF-8 (a name of other bytes is read as Windows-1252).
std::string TableName(const std::string& file)
{
    if (file == "-")
        return "Wild Surges";
    std::string name = file.substr(file.find_last_of('/') + 1);
    if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    const bool ascii =
        std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii || ListEncodingOf(name) == TListEncoding::Utf8 ? name : Windows1252ToUtf8(name);
}

QString Description()
{
    return QStringLiteral(
        "Reads a published table of effects and writes it as an effect list in the form of Surges.txt:\n"
        "numbered lines, CR LF, Windows-1252 (a character that Windows-1252 lacks becomes \"?\").\n"
        "It reads a d100 or d20 table (\"01-04 ...\" with a hyphen or a dash, \"1-2. ...\", \"9 ...\", \"00 ...\"\n"
        "for 100), a markdown or CSV table with a column of ranges, or a plain list of lines, in UTF-8 or\n"
        "Windows-1252. A row that covers four numbers of the die is written four times, so that the list keeps\n"
        "the table's odds. A line that is no row continues the row above it; a line that holds only a range\n"
        "takes the text of the lines after it; a heading gives the die; of a table's columns only the effect's\n"
        "is kept. A row left out leaves a gap: a roll of its numbers is, in effect, rolled again.\n"
        "The list goes to standard output, or with -o to a new file: a file that exists is\n"
        "never overwritten. On standard error it reports the rows read and the die, the columns left out, the\n"
        "lines joined, each line it could not read, and the numbers of the die that have no effect or are on\n"
        "more than one row. FILE - reads standard input.\n"
        "It reads a Foundry VTT RollTable in JSON too, and with --to foundry writes the table as one.\n"
        "Exit status: 0 every line was read, 1 some lines were not (or there were no rows), 2 trouble: bad\n"
        "usage, the table cannot be read, or the list or the report cannot be written.");
}

std::variant<TImportOptions, int> Parse(const TCommandArgs& args, TOutput& out, TOutput& err)
{
    TCommandParser parser(args, Description());
    const QCommandLineOption output(
        QStringList{QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Write the list to <FILE>, which must not exist yet (- for standard output)."),
        QStringLiteral("FILE"));
    parser.Add(output);
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("What to write: list, the effect list (the default), or foundry, the "
                                               "table as a Foundry VTT RollTable in JSON."),
                                QStringLiteral("FORM"));
    parser.Add(to);
    parser.AddPositional(QStringLiteral("FILE"), QStringLiteral("The table (- for standard input)."),
                         QStringLiteral("FILE"));
    if (const auto done = parser.Parse(out, err))
        return *done;
    const QStringList files = parser.Positional();
    if (files.isEmpty())
        return UsageError(err, QStringLiteral("import needs the file of a table"));
    if (files.size() > 1)
        return UsageError(err, QStringLiteral("import takes one file"));
    TImportOptions options;
    options.File = Bytes(files.first());
    if (const auto form = parser.Value(to)) {
        if (*form == QStringLiteral("foundry"))
            options.Foundry = true;
        else if (*form != QStringLiteral("list"))
            return UsageError(err, QStringLiteral("--to takes list or foundry, not '%1'").arg(*form));
    }
    if (const auto named = parser.Value(output)) {
        if (named->isEmpty())
            return UsageError(err, QStringLiteral("-o needs a file name"));
        // "-" is standard output, as FILE "-" is standard input.
        if (*named != QStringLiteral("-"))
            options.Output = Bytes(*named);
    }
    return options;
}

int Import(const TImportOptions& options, TOutput& out, TOutput& err)
{
    const bool fromInput = options.File == "-";
    const std::string name = fromInput ? "standard input" : options.File;
    // Refused before the table is read, so that the user learns it at once.
    if (options.Output) {
        struct stat info;
        if (::lstat(options.Output->c_str(), &info) == 0) {
            err << Utf8(Program) << ": " << *options.Output
                << " exists already; import never overwrites a file: name a new one\n";
            return exitstatus::ImportFailed;
        }
    }

    // Read as the loader reads a list, with its limit and its errors; a
    // FIFO waits for its writer, as `cat` does.  Room for a file's bytes is
    // made at once, so that a large table is not copied as it grows.
    std::string table;
    struct stat info;
    if ((fromInput ? ::fstat(STDIN_FILENO, &info) : ::stat(options.File.c_str(), &info)) == 0 && S_ISREG(info.st_mode))
        table.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), MaxEffectListBytes));
    const auto take = [&](std::string_view chunk) {
        table += chunk;
        return true;
    };
    try {
        if (fromInput)
            ReadEffectListStream(STDIN_FILENO, take);
        else
            ReadEffectListFile(options.File, take, TFifoWait::ForWriter);
    } catch (const EInOutError& e) {
        ReportLoadError(err, name, e);
        return exitstatus::ImportFailed;
    }

    const TTableImport import = ImportTable(table);
    table.clear();
    table.shrink_to_fit();
    // A message at a time: a table of millions of lines may have as many.
    ImportReport(import, name, [&err](std::string_view message) { err << message << "\n"; });
    err.Flush();
    const int status = import.AllRead() ? exitstatus::Done : exitstatus::LinesNotRead;
    if (import.Rows == 0)
        return status;
    const std::string written = options.Foundry ? FoundryRollTable(import, TableName(options.File)) : import.List;

    if (options.Output) {
        try {
            WriteNewFile(*options.Output, written);
        } catch (const ENewFileError& e) {
            if (e.Error == EEXIST)
                err << Utf8(Program) << ": " << *options.Output
                    << " exists already; import never overwrites a file: name a new one\n";
            else
                err << Utf8(Program) << ": " << *options.Output << ": cannot write the list: " << e.what() << "\n";
            return exitstatus::ImportFailed;
        }
        return status;
    }
    try {
        out << written;
        out.Flush();
    } catch (const EWriteError& e) {
        err << Utf8(Program) << ": write error: " << e.what() << "\n";
        return exitstatus::ImportFailed;
    }
    return status;
}

} // namespace

const TCommand ImportCommand{"import", "make an effect list of a published table", ParseThenDo<Parse, Import>};
