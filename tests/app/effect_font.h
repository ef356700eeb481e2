// The font that the window draws its Effect line with, measured in a real
// window: what core/check/effectfont.h must hold, and that header written out.
#pragma once

#include "Controls.h"
#include "FrmMain.h"
#include "Text.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <optional>
#include <string>

struct TEffectFont {
    QString Family; // as the font resolves
    int PixelSize = 0;
    int LineSpacing = 0;
    std::array<int, 256> Advance{}; // 1/64 px, of each byte as the window decodes it
};

// The window as the program opens it, with the list given or a one-line
// one (a missing list would raise the error box).
class TEffectWindow {
public:
    explicit TEffectWindow(std::optional<std::string> list = std::nullopt)
    {
        // As the program's start-up does, where Verdana is missing.
        QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
        if (!list) {
            const QString path = Dir.filePath(QStringLiteral("Surges.txt"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write("0001 A\r\n") != 8 || !file.flush())
                qFatal("cannot write %s", qPrintable(path));
            list = path.toStdString();
        }
        Window.emplace(list);
    }

    TMain& Main() { return *Window; }
    TLabel& Effect() { return *Window->findChild<TLabel*>(QStringLiteral("LblEffect")); }
    QWidget& Rule() { return *Window->findChild<QWidget*>(QStringLiteral("Shape2")); }

    TEffectFont Measure()
    {
        TLabel& label = Effect();
        const QFontMetricsF metrics(label.font(), &label);
        TEffectFont font;
        font.Family = QFontInfo(label.font()).family();
        font.PixelSize = label.font().pixelSize();
        font.LineSpacing = label.fontMetrics().lineSpacing();
        for (int b = 0; b < 256; ++b)
            font.Advance[b] = static_cast<int>(
                std::lround(metrics.horizontalAdvance(text::Decode(std::string(1, static_cast<char>(b)))) * 64));
        return font;
    }

    // The lines the label takes for `caption` at its width, as its cut-off
    // test counts them, and whether a line runs past its right edge.
    int Lines(const QString& caption) { return Needed(caption).height() / Effect().fontMetrics().lineSpacing(); }
    bool TooWide(const QString& caption) { return Needed(caption).width() > Effect().width(); }

private:
    QRect Needed(const QString& caption)
    {
        TLabel& label = Effect();
        const int flags = label.DrawFlags() & ~(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask);
        QString text = caption;
        while (text.endsWith(u'\n'))
            text.chop(1);
        return label.fontMetrics().boundingRect(QRect(0, 0, label.width(), 1 << 24), flags, text);
    }

    QTemporaryDir Dir;
    std::optional<TMain> Window;
};

// core/check/effectfont.h as it should read for `font`.
inline QByteArray EffectFontHeader(const TEffectFont& font)
{
    QByteArray out = "// The widths of the font that the window draws its Effect line with, for the\n"
                     "// list check, which runs without a display: " +
                     font.Family.toUtf8() + " at " + QByteArray::number(font.PixelSize) +
                     " px.\n"
                     "// Written by tests/app/effect_font_table (run it offscreen); the window's\n"
                     "// tests fail when the font no longer matches it.\n"
                     "#pragma once\n\n"
                     "#include <array>\n"
                     "#include <cstdint>\n\n"
                     "namespace effectfont {\n\n"
                     "constexpr const char* Family = \"" +
                     font.Family.toUtf8() +
                     "\";\n"
                     "constexpr int PixelSize = " +
                     QByteArray::number(font.PixelSize) +
                     ";\n"
                     "// From the top of one line to the top of the next, in pixels.\n"
                     "constexpr int LineSpacing = " +
                     QByteArray::number(font.LineSpacing) +
                     ";\n"
                     "// The advance of each Windows-1252 byte as the window decodes it, in 1/64 px.\n"
                     "// clang-format off\n"
                     "constexpr std::array<std::uint16_t, 256> Advance = {\n";
    for (int row = 0; row < 256; row += 16) {
        out += "   ";
        for (int b = row; b < row + 16; ++b)
            out += " " + QByteArray::number(font.Advance[b]) + ",";
        out += " // 0x" + QByteArray::number(row, 16).rightJustified(2, '0').toUpper() + "\n";
    }
    out += "};\n"
           "// clang-format on\n\n"
           "} // namespace effectfont\n";
    return out;
}
