// The list check lays out the Effect line without a display, from a table of
// the font's widths: the table against the font the window draws with, and
// its line counts against the window's own.
#include "effect_font.h"
#include "effectbox.h"

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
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
    }

    void linesAsTheWindowLaysThemOut()
    {
        QFETCH(std::string, caption);
        TEffectWindow window;
        const TEffectBoxLayout layout = LayOutEffect(caption);
        QCOMPARE(static_cast<int>(layout.Lines), window.Lines(text::Decode(caption)));
        QCOMPARE(layout.WideWord > 0, window.TooWide(text::Decode(caption)));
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
