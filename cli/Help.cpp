/*
 * Serves the help that commands share. A fixed table of Qt's window options is searched by name in
 * FindQtOption, registered on a parser (shown or hidden) in AddQtOptions, and turned into text in
 * QtOptionsSection through a throwaway parser. HelpText rewrites a parser's usage line, and
 * ListOrder converts the list-order text to a QString.
 */
#include "Help.h"

#include "Formats.h"
#include "ListLookup.h"

#include <algorithm>

namespace {

// Help lists the options in this order. A null Value makes an option a switch, so AddQtOptions
// gives it no value name.
constexpr TQtOption QtOptionTable[] = {
    {"platform", "platformName[:options]",
     "QPA plugin. See QGuiApplication documentation for available options for each plugin."},
    {"platformpluginpath", "path", "Path to the platform plugins."},
    {"platformtheme", "theme", "Platform theme."},
    {"plugin", "plugin", "Additional plugins to load, can be specified multiple times."},
    {"display", "display", "X11: the display to open the window on, in place of $DISPLAY."},
    {"qwindowgeometry", "geometry", "Window geometry for the main window, using the X11-syntax, like 100x100+50+50."},
    {"geometry", "geometry", "X11: the same as --qwindowgeometry."},
    {"qwindowicon", "icon", "Default window icon."},
    {"qwindowtitle", "title", "Title of the first window."},
    {"reverse", nullptr, "Sets the application's layout direction to Qt::RightToLeft (debugging helper)."},
    {"session", "session", "Restores the application from an earlier session."},
    {"style", "style", "The widget style (Fusion, Windows ...)."},
    {"stylesheet", "file", "Style sheet for the widgets."},
};

} // namespace

std::span<const TQtOption> QtOptions()
{
    return QtOptionTable;
}

const TQtOption* FindQtOption(const QString& name)
{
    // The comparison is exact and case-sensitive, and the first entry with that name is returned.
    const auto found = std::find_if(std::begin(QtOptionTable), std::end(QtOptionTable),
                                    [&](const TQtOption& o) { return name == QLatin1String(o.Name); });
    return found == std::end(QtOptionTable) ? nullptr : found;
}

void AddQtOptions(QCommandLineParser& parser, bool shown)
{
    for (const TQtOption& o : QtOptionTable) {
        QCommandLineOption option(QString::fromLatin1(o.Name), QString::fromLatin1(o.Description));
        if (o.Value)
            option.setValueName(QString::fromLatin1(o.Value));
        // Hidden options are still parsed, so the window's arguments are accepted even though help
        // does not list them.
        if (!shown)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString QtOptionsSection(const QString& command)
{
    QCommandLineParser parser;
    AddQtOptions(parser, true);
    const QString text = parser.helpText();
    const QString heading = QStringLiteral("Options:\n");
    // A parser's help text starts with its usage line and then "Options:\n". Only the text after
    // that heading is kept, under a heading of its own.
    return QStringLiteral("\nQt options, for the window only ('%1 [options]'; '%1 %2' takes none of them):\n")
               .arg(Program, command) +
           text.mid(text.indexOf(heading) + heading.size());
}

QString HelpText(const QCommandLineParser& parser, const QString& name)
{
    const QString text = parser.helpText();
    const qsizetype end = text.indexOf(u'\n');
    const QString first = text.left(end);
    const qsizetype options = first.indexOf(QStringLiteral(" [options]"));
    // For example, the name "quillovar roll" and the first line "Usage: ./quillovar [options]
    // FILE" give "Usage: quillovar roll [options] FILE". Without " [options]" in that line, the
    // usage line is the name alone.
    return QStringLiteral("Usage: ") + name + (options >= 0 ? first.mid(options) : QString()) + text.mid(end);
}

QString ListOrder(const char* given)
{
    return QString::fromStdString(ListOrderHelp(given));
}
