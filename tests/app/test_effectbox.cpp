// The list check lays out the Effect line without a display, from a table of
// the font's widths: the table against the font the window draws with, and
// its line counts against the window's own.
#include "effect_font.h"
#include "effectbox.h"
#include "linebreak.h"

#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(std::string)

namespace {

QString Hex(int b)
{
    return QStringLiteral("0x%1").arg(b, 2, 16, QLatin1Char('0'));
}

} // namespace

class TestEffectBox : public QObject {
    Q_OBJECT
private slots:
    // A change of font (or of how it is found) shows here first: the table
    // is then written anew, as its header says.
    void tableHoldsTheWindowsFont()
    {
        TEffectWindow window;
        const TEffectFont font = window.Measure();
        QCOMPARE(font.Family, QString::fromUtf8(effectfont::Family));
        QCOMPARE(font.PixelSize, effectfont::PixelSize);
        QCOMPARE(font.LineSpacing, effectfont::LineSpacing);
        QStringList differ;
        for (int b = 0; b < 256; ++b)
            if (font.Advance[b] != effectfont::Advance[b])
                differ << QStringLiteral("%1: %2, not %3").arg(Hex(b)).arg(font.Advance[b]).arg(effectfont::Advance[b]);
        if (!differ.isEmpty())
            QFAIL(qPrintable(QStringLiteral("the Effect line's font has other widths now (in 1/64 px), %1; write "
                                            "core/check/effectfont.h anew with effect_font_table")
                                 .arg(differ.mid(0, 8).join(QStringLiteral("; ")))));
    }

    void boxIsTheWindowsBox()
    {
        TEffectWindow window;
        const QRect effect = window.Effect().geometry();
        QCOMPARE(effect.width(), EffectBoxWidth);
        QCOMPARE(window.Rule().geometry().top() - effect.top(), EffectBoxShownHeight);
        // The lines that stand whole above the rule.
        std::size_t whole = 0;
        QString text = QStringLiteral("X");
        while (window.Effect()
                   .fontMetrics()
                   .boundingRect(QRect(0, 0, effect.width(), 1 << 24), Qt::TextWordWrap, text)
                   .height() <= EffectBoxShownHeight) {
            ++whole;
            text += QStringLiteral("\nX");
        }
        QCOMPARE(EffectBoxWholeLines, whole);
        QCOMPARE(EffectBoxWholeLines, std::size_t{3});
    }

    void linesAsTheWindowLaysThemOut_data()
    {
        QTest::addColumn<std::string>("caption");
        const std::string sentence = "A storm of frogs falls on the target, and every frog croaks a different tune. ";
        QTest::newRow("one word") << std::string("Rain.");
        QTest::newRow("a sentence") << sentence;
        QTest::newRow("three lines") << sentence + sentence + sentence.substr(0, 40);
        QTest::newRow("four lines") << sentence + sentence + sentence + sentence.substr(0, 30);
        QTest::newRow("a word wider than the box, alone") << std::string(60, 'x');
        QTest::newRow("a word wider than the box, after a word") << "Then " + std::string(60, 'm') + " ends.";
        QTest::newRow("255 x, as a cut line leaves it") << std::string(255, 'x');
        QTest::newRow("hyphens break the line")
            << std::string("one-two-three-four-five-six-seven-eight-nine-ten-eleven-twelve-thirteen-fourteen");
        QTest::newRow("slashes break the line") << std::string("a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/"
                                                               "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/");
        std::string numbers, dashes, soft;
        for (int i = 1; i < 40; ++i) {
            numbers += std::to_string(i * 7) + "-";
            dashes += i % 2 ? "frog\x96" : "toad\x97";
            soft += "toad\xad";
        }
        QTest::newRow("hyphens before digits") << numbers;
        QTest::newRow("en and em dashes") << dashes;
        QTest::newRow("soft hyphens") << soft;
        QTest::newRow("a line break") << "Rain.\nHail.\n" + sentence;
        QTest::newRow("ampersands") << "AD&&D " + sentence + "&Surge " + sentence;
        QTest::newRow("tabs") << std::string(
            "A\tstorm\tof\tfrogs\tfalls\ton\tthe\ttarget,\tand\tevery\tfrog\tcroaks\ta\tdifferent"
            "\ttune\tand\tthen\tanother\tone\tafter\tthat.");
        QTest::newRow("Windows-1252 letters")
            << std::string("Caf\xe9 \x93quoted\x94 na\xefve \xc6sir \x85 ") + sentence + sentence;
        // The list check's own cases.
        const std::string three = "The shadow of %caster% peels away and walks off; it comes back at dawn, a little "
                                  "taller, and will not say where it went. Until then %caster% casts no shadow.";
        QTest::newRow("check: three lines") << WidestExpansion(three);
        QTest::newRow("check: four lines") << WidestExpansion(three + " Dogs howl at %caster% all night.");
        QTest::newRow("check: the widest being") << WidestExpansion(
            "%target% swaps places with %caster%, then %target% swaps back, then %target% swaps again, and %target% "
            "keeps on swapping with %caster% until both fall over.");
        QTest::newRow("check: the widest objects")
            << WidestExpansion("It rains %objects% on all near %caster%: %objects%, %objects%, %objects%, %objects%, "
                               "%objects% and %objects%, all day long.");
        QTest::newRow("check: hyphens") << std::string("Half-Elves-and-Half-Orcs-and-Half-Ogres-and-Dwarves-and-"
                                                       "Gnomes-and-Pixies-and-Drow-and-Monks-all-dance");
        // Where the label breaks otherwise than after every hyphen, slash and
        // dash: a model that breaks there lays out all but the last three of
        // these wrong, with a piece past the box's edge or lines too many.
        // Each is 50 pieces, `odd` and `even` by turns, joined with `with`.
        const auto turns = [](const std::string& odd, const std::string& even, const std::string& with = "") {
            std::string out;
            for (int i = 0; i < 50; ++i)
                out += (i > 0 ? with : "") + (i % 2 ? even : odd);
            return out;
        };
        std::string counts, dice;
        for (int i = 10; i < 60; ++i) {
            counts += (i > 10 ? "/" : "") + std::to_string(i);
            dice += (i > 10 ? "/1d" : "1d") + std::to_string(i);
        }
        QTest::newRow("slashes before digits") << "Roll " + counts + " now";
        QTest::newRow("slashes between dice") << "Roll " + dice + " now";
        QTest::newRow("a number first") << counts + " now";
        QTest::newRow("hyphens before quotes") << turns("\"frog\"", "\x93toad\x94", "-");
        QTest::newRow("hyphens before punctuation") << turns("frog-,", "toad-)");
        QTest::newRow("percents before brackets") << turns("50%(60%)", "7%[8%]");
        QTest::newRow("ellipses") << turns("wait\x85", "then\x85");
        QTest::newRow("question marks") << turns("What?!", "Why?");
        QTest::newRow("em dashes together") << turns("\x97", "\x97");
        QTest::newRow("slashes before no-break spaces") << turns("toad/\xa0", "frog\xa0");
        QTest::newRow("slashes before a word's digits") << "Roll " + turns("or", "12", "/") + " now";
        QTest::newRow("no-break spaces after blanks") << turns("toad", "frog", " \xa0");
        QTest::newRow("quotes and brackets between blanks")
            << "He says \x93 " + sentence + "\x94 and ( " + sentence + " ) \"" + sentence + "\" '" + sentence + "'";
    }

    void linesAsTheWindowLaysThemOut()
    {
        QFETCH(std::string, caption);
        TEffectWindow window;
        const TEffectBoxLayout layout = LayOutEffect(caption);
        QCOMPARE(static_cast<int>(layout.Lines), window.Lines(text::Decode(caption)));
        QCOMPARE(layout.WideWord > 0, window.TooWide(text::Decode(caption)));
    }

    // Where a line may begin, against the window's own layout of each pair
    // of characters in a few settings, laid out at no width at all so that
    // every line holds one piece.  The label draws a tab as a blank.
    void breaksWhereTheWindowBreaks()
    {
        TEffectWindow window;
        const QFont font = window.Effect().font();
        const auto windowStarts = [&](const std::string& text) {
            QString shown = text::Decode(text);
            shown.replace(u'\t', u' ');
            QTextLayout layout(shown, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            std::vector<bool> starts(text.size(), false);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(0);
                if (line.textStart() > 0 && static_cast<std::size_t>(line.textStart()) < text.size())
                    starts[static_cast<std::size_t>(line.textStart())] = true;
            }
            layout.endLayout();
            return starts;
        };
        const auto marked = [](const std::string& text, const std::vector<bool>& starts) {
            QString out;
            for (std::size_t i = 0; i < text.size(); ++i)
                out += (starts[i] ? QStringLiteral("|") : QString()) + Hex(static_cast<unsigned char>(text[i])) + u' ';
            return out;
        };
        const std::pair<std::string, std::string> settings[] = {
            {"x", "x"}, {"", ""}, {"1", "1"}, {"x ", ""}, {"x", " x"}};
        QStringList differ;
        std::size_t texts = 0;
        for (const auto& [before, after] : settings)
            for (int a = 1; a < 256; ++a)
                for (int b = 1; b < 256; ++b) {
                    const std::string text = before + static_cast<char>(a) + static_cast<char>(b) + after;
                    // The line breaks of the text are the layout's own;
                    // blanks before the first piece take a line of their
                    // own only at no width.
                    if (text.find_first_of("\n\r") != std::string::npos || IsLayoutBlank(text.front()))
                        continue;
                    ++texts;
                    const std::vector<bool> here = LineStarts(text), there = windowStarts(text);
                    if (here != there && differ.size() < 10)
                        differ
                            << QStringLiteral("%1 here, %2 in the window").arg(marked(text, here), marked(text, there));
                }
        QVERIFY2(texts > 300000, qPrintable(QString::number(texts)));
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
    }

    // The widths leave out kerning, so that a text near a line's end may
    // take one line more here than in the window, rarely: the shipped list
    // at its widest, and texts made of its words, as many as a big list.
    void linesAsTheWindowLaysThemOutMostly()
    {
        TEffectWindow window(QUILLOVAR_SURGES);
        const TEffectList& list = window.Main().EffectList();
        QVERIFY(list.size() > 100);
        std::vector<std::string> texts, words;
        for (const std::string_view t : list) {
            texts.push_back(WidestExpansion(t));
            for (std::size_t i = 0, j; i < t.size(); i = j + 1) {
                j = std::min(t.find(' ', i), t.size());
                if (j > i)
                    words.emplace_back(t.substr(i, j - i));
            }
        }
        std::uint32_t seed = 1;
        const auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
        for (int i = 0; i < 5000; ++i) {
            std::string t;
            const std::size_t length = 1 + next() % 255;
            while (t.size() < length)
                t += words[next() % words.size()] + ' ';
            t.resize(length);
            texts.push_back(WidestExpansion(t));
        }
        std::size_t differ = 0;
        for (const std::string& t : texts) {
            const int here = static_cast<int>(LayOutEffect(t).Lines), there = window.Lines(text::Decode(t));
            if (here == there)
                continue;
            ++differ;
            QVERIFY2(
                std::abs(here - there) == 1,
                qPrintable(
                    QStringLiteral("%1 lines here, %2 in the window: %3").arg(here).arg(there).arg(text::Decode(t))));
        }
        qInfo("%zu of %zu texts take as many lines as in the window", texts.size() - differ, texts.size());
        QVERIFY2(differ * 100 <= texts.size(), qPrintable(QStringLiteral("%1 differ").arg(differ)));
    }
};

QTEST_MAIN(TestEffectBox)
#include "test_effectbox.moc"
