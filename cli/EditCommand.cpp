// `quillovar edit`: makes the user's own effect list and opens it.
#include "Command.h"

#include "EditList.h"

namespace {

// The help text for the edit command, handed to the parser as its description.
QString Description()
{
    return QStringLiteral(
        "Makes your own effect list, $XDG_DATA_HOME/quillovar/Surges.txt (by default\n"
        "~/.local/share/quillovar/Surges.txt), as a copy of the shipped list if you have none yet, and prints\n"
        "its path. Run from a build tree, it copies the source tree's Surges.txt. A list that is already there\n"
        "is never changed, and with a HOME that does not exist nothing is made. It says so when a Surges.txt\n"
        "in the current folder would be used instead. With a display it opens the list in the desktop's\n"
        "editor for text files.\n"
        "Exit status: 0 done, 1 the list is ready but the editor could not be opened, 2 trouble: bad usage,\n"
        "the list or its folder cannot be created, or its path cannot be printed.");
}

// Parse deals with help and usage errors. Any positional argument is refused, and the message
// names the first one. Otherwise RunEdit does the work and its status is returned.
int Edit(const TCommandArgs& args, TOutput& out, TOutput& err)
{
    TCommandParser parser(args, Description());
    if (const auto done = parser.Parse(out, err))
        return *done;
    if (!parser.Positional().isEmpty())
        return UsageError(err, QStringLiteral("edit takes no arguments: '%1'").arg(parser.Positional().first()));
    return RunEdit(out, err);
}

} // namespace

// Run is Edit itself rather than ParseThenDo, because the command has no options to pass on.
const TCommand EditCommand{"edit", "make your own effect list and open it in an editor", Edit};
