#include "Command.h"

#include "ExitStatus.h"
#include "Formats.h"
#include "Options.h"
#include "Text.h"

std::span<const TCommand* const> Commands()
{
    static const TCommand* const all[] = {&RollCommand(), &CheckCommand(), &ImportCommand(), &EditCommand()};
    return all;
}

const TCommand* FindCommand(const QString& name)
{
    for (const TCommand* command : Commands())
        if (name == QLatin1String(command->Name()))
            return command;
    return nullptr;
}

TCommandParser::TCommandParser(const TCommandArgs& args, const QString& description) : Args(args)
{
    Parser.setApplicationDescription(description);
}

void TCommandParser::Add(const QCommandLineOption& option)
{
    Parser.addOption(option);
    Taken << option.names();
}

void TCommandParser::AddPositional(const QString& name, const QString& description, const QString& syntax)
{
    Parser.addPositionalArgument(name, description, syntax);
}

const std::optional<QString>* TCommandParser::Before(const QCommandLineOption& option) const
{
    if (option.names().contains(QStringLiteral("seed")))
        return &Args.Before.Seed;
    if (option.names().contains(QStringLiteral("effects")))
        return &Args.Before.Effects;
    return nullptr;
}

std::optional<QString> TCommandParser::Value(const QCommandLineOption& option) const
{
    if (Parser.isSet(option))
        return Parser.value(option);
    if (const std::optional<QString>* before = Before(option))
        return *before;
    return std::nullopt;
}

std::optional<int> TCommandParser::Parse(TOutput& out, TOutput& err)
{
    const QCommandLineOption help = Parser.addHelpOption();
    if (!Parser.parse(QStringList{Args.Name} + Args.Arguments))
        return UsageError(err, Parser.errorText());
    for (const auto& [name, given] : {std::pair{"seed", &Args.Before.Seed}, std::pair{"effects", &Args.Before.Effects}})
        if (*given && !Taken.contains(QLatin1String(name)))
            return UsageError(err, QStringLiteral("Unknown option '%1'.").arg(QLatin1String(name)));
    const bool all = Args.Before.HelpAll || Parser.isSet(QStringLiteral("help-all"));
    if (all || Args.Before.Help || Parser.isSet(help)) {
        out << Utf8(HelpText(Parser, Args.Name));
        if (all)
            out << Utf8(QtOptionsSection(Args.Name.section(u' ', 1)));
        return exitstatus::Done;
    }
    return std::nullopt;
}

int UsageError(TOutput& err, const QString& message)
{
    err << Bytes(Program + QStringLiteral(": ") + message) << "\n";
    err << "Try '" << Utf8(Program) << " --help' for more information.\n";
    return exitstatus::Usage;
}

TListChoice ChooseList(const std::optional<std::string>& named)
{
    return FindEffectList(named, TListEnvironment::Current());
}

void ReportLoadError(TOutput& err, const std::string& path, const std::exception& e)
{
    err << Utf8(Program) << ": " << text::BoxMessage(ListLoadError(path, e)) << "\n";
}
