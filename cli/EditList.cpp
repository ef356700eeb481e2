#include "EditList.h"

#include "effectlist.h"

#include "Display.h"
#include "ExitStatus.h"
#include "Output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string SystemError(int code)
{
    return std::strerror(code);
}

// Creates `folder` and the folders above it that are missing. Empty on
// success, else the message.
std::string MakeFolders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        struct stat info;
        if (::stat(part.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return "cannot create the folder " + folder + ": " + part + " is not a folder";
        } else if (errno != ENOENT || (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)) {
            return "cannot create the folder " + part + ": " + SystemError(errno);
        }
        if (slash == std::string::npos)
            return {};
    }
}

// Writes all of `bytes` to a new file at `path`, which must not exist.
// Returns 0, EEXIST when something is already there (left as it is), or the
// error; a file it created but could not fill is removed again.
int CreateCopy(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return errno;
    int error = 0;
    for (std::size_t done = 0; done < bytes.size() && !error;) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno != EINTR)
            error = errno;
        else if (wrote > 0)
            done += static_cast<std::size_t>(wrote);
    }
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (error)
        ::unlink(path.c_str());
    return error;
}

// An existing entry at the list's place: fine when it is a file (or a link
// to one), else why it cannot be edited.
std::string CheckExisting(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return path + " cannot be opened: " + SystemError(errno);
    if (!S_ISREG(info.st_mode))
        return path + " is not a file";
    return {};
}

} // namespace

TUserList MakeUserList(const TListEnvironment& env)
{
    TUserList list;
    list.Path = UserListPath(env);
    if (list.Path.empty()) {
        list.Error = "cannot tell where your own list belongs: neither XDG_DATA_HOME nor HOME is an absolute path";
        return list;
    }
    // A home folder that is not there is none to make folders in: they
    // would be made wherever HOME points (as root, anywhere).
    struct stat info;
    const bool inHome = !(env.DataHome && !env.DataHome->empty() && env.DataHome->front() == '/');
    if (inHome && ::stat(env.Home->c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        list.Error = "cannot create your own list: the home folder " + *env.Home +
                     " does not exist; set HOME (or XDG_DATA_HOME) to a folder that does";
        return list;
    }

    if (::lstat(list.Path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR)) {
        list.Error = CheckExisting(list.Path);
        list.Ready = list.Error.empty();
        return list;
    }

    // The copy is read first, so that nothing is created when there is
    // nothing to copy.
    std::vector<TListPlace> places = ShippedListPlaces(env);
    // Run from a build tree, the list it ships is the source tree's.
    if (std::string source = SourceTreeList(env); !source.empty())
        places.insert(places.begin() + (places.empty() || places[0].Source != TListSource::ProgramPrefix ? 0 : 1),
                      {std::move(source), TListSource::ProgramPrefix});
    const TListChoice shipped = FindList(places);
    if (shipped.Source == TListSource::None) {
        list.Error = "cannot create " + list.Path + ": there is no shipped list to copy (looked for";
        for (std::size_t i = 0; i < places.size(); ++i)
            list.Error += (i ? ", " : " ") + places[i].Path;
        list.Error += ")";
        return list;
    }
    std::string bytes;
    try {
        ReadEffectListFile(shipped.Path, [&bytes](std::string_view chunk) {
            bytes += chunk;
            return true;
        });
    } catch (const EInOutError& e) {
        list.Error = "cannot copy the shipped list " + shipped.Path + ": " + e.what();
        return list;
    }

    if (std::string failed = MakeFolders(list.Path.substr(0, list.Path.rfind('/'))); !failed.empty()) {
        list.Error = std::move(failed);
        return list;
    }
    const int error = CreateCopy(list.Path, bytes);
    if (error == EEXIST) {
        // Made by someone else in the meantime: theirs stays.
        list.Error = CheckExisting(list.Path);
        list.Ready = list.Error.empty();
        return list;
    }
    if (error) {
        list.Error = "cannot create " + list.Path + ": " + SystemError(error);
        return list;
    }
    list.Ready = list.Created = true;
    list.Source = shipped.Path;
    return list;
}

namespace {

// Opens the file in the desktop's editor for text files (xdg-open, with the
// path as its one argument; its output goes to stderr) and waits for it.
// Empty on success, else why it failed.
std::string OpenInEditor(const std::string& path)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return "cannot start xdg-open";
    // The path alone is the command's output.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    std::string program = "xdg-open";
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = -1;
    const int started = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started == ENOENT)
        return "cannot open an editor: xdg-open is not installed (Debian package xdg-utils)";
    if (started != 0)
        return "cannot start xdg-open: " + SystemError(started);

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return "lost track of xdg-open: " + SystemError(errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    if (WIFEXITED(status))
        return "xdg-open could not open " + path + " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return "xdg-open ended by signal " + std::to_string(WTERMSIG(status));
}

} // namespace

int RunEdit(TOutput& out, TOutput& err)
{
    const auto report = [&err](const std::string& message, int status) {
        err << "quillovar: " << message << "\n";
        err.Flush();
        return status;
    };
    const TUserList list = MakeUserList(TListEnvironment::Current());
    if (!list.Ready)
        return report(list.Error, exitstatus::CannotCreate);

    // The path goes out byte for byte, before anything else happens: a
    // script reads it even when the editor fails.
    out << list.Path << "\n";
    out.Flush();
    if (list.Created)
        report("copied " + list.Source + " to your own list", exitstatus::Done);
    // The current folder's list comes first wherever a list is looked for.
    struct stat here, edited;
    if (::lstat(ListFileName, &here) == 0 &&
        !(::lstat(list.Path.c_str(), &edited) == 0 && here.st_dev == edited.st_dev && here.st_ino == edited.st_ino))
        report(std::string("note: ") + ListFileName +
                   " in the current folder comes first: started here, the window, roll and check use it, not "
                   "the list you edit",
               exitstatus::Done);

    if (!platform::DisplayNamed())
        return exitstatus::Done;
    const std::string failed = OpenInEditor(list.Path);
    return failed.empty() ? exitstatus::Done : report(failed, exitstatus::EditorFailed);
}
