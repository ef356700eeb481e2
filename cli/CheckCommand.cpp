// `quillovar check`: what the loader makes of an effect list, one finding a
// line with its line number.
#include "Command.h"

#include "ExitStatus.h"
#include "Formats.h"
#include "Options.h"
#include "effectlist.h"
#include "listcheck.h"

#include <variant>

namespace {

struct TCheckOptions {
    std::optional<std::string> File; // bytes; none: the list looked for
};

QString Description()
{
    return QStringLiteral(
               "Reads an effect list and reports, one line each with its line number, what the loader will do that\n"
               "its author may not expect. A finding that repeats on more than 10 lines is reported on the first 10,\n"
               "then counted. Exit status: 0 nothing to report, 1 findings, 2 the file cannot be read.\n"
               "Without FILE it checks the list that the window would use, and first says which one.\n\n") +
           ListOrder("FILE");
}

std::variant<TCheckOptions, int> Parse(const TCommandArgs& args, TOutput& out, TOutput& err)
{
    TCommandParser parser(args, Description());
    parser.AddPositional(QStringLiteral("FILE"), QStringLiteral("The effect list (default: looked for as below)."),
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

void WriteFinding(TOutput& out, const std::string& path, const TListFinding& finding)
{
    out << path << ":" << finding.Line;
    if (finding.More > 0)
        out << "-" << finding.LastLine << ": the same on " << finding.More << " more lines: " << finding.Text << "\n";
    else
        out << ": " << finding.Text << "\n";
}

int Check(const TCheckOptions& options, TOutput& out, TOutput& err)
{
    const TListChoice chosen = ChooseList(options.File);
    const std::string& path = chosen.Path;
    if (chosen.Source != TListSource::Option && chosen.Source != TListSource::None) {
        out << "Checking " << path << " (" << DescribeSource(chosen.Source) << ")\n";
        out.Flush();
    }

    bool found = false;
    bool pending = false; // findings not yet written out
    TListCheck check([&](const TListFinding& finding) {
        found = pending = true;
        WriteFinding(out, path, finding);
    });
    // Read with the loader's own rules, so that the errors are the ones the
    // window would show.  The loader stops at a Ctrl-Z; past it the check
    // only looks for text, and what the loader never reads cannot fail it.
    try {
        ReadEffectListFile(path, [&](std::string_view chunk) {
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
            if (chosen.Source == TListSource::None)
                err << Utf8(Program) << ": no effect list found; see '" << Utf8(Program)
                    << " check --help' for where it is looked for\n";
            return exitstatus::ListUnreadable;
        }
    }
    check.Finish();
    out << check.Templates() << (check.Templates() == 1 ? " template, " : " templates, ") << check.SeeEffect()
        << " of them set the Target line to \"See effect.\"\n";
    return found ? exitstatus::Findings : exitstatus::Done;
}

class TCheckCommand : public TCommand {
public:
    const char* Name() const override { return "check"; }
    const char* Summary() const override { return "report what the loader makes of an effect list"; }
    int Run(const TCommandArgs& args, TOutput& out, TOutput& err) const override
    {
        const auto parsed = Parse(args, out, err);
        if (const int* done = std::get_if<int>(&parsed))
            return *done;
        return Check(std::get<TCheckOptions>(parsed), out, err);
    }
};

} // namespace

const TCommand& CheckCommand()
{
    static const TCheckCommand command;
    return command;
}
