// Writes core/check/effectfont.h, the widths of the Effect line's font, on
// standard output:
//   QT_QPA_PLATFORM=offscreen build/tests/app/effect_font_table > core/check/effectfont.h
#include "effect_font.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TEffectWindow window;
    const QByteArray header = EffectFontHeader(window.Measure());
    if (std::fwrite(header.constData(), 1, header.size(), stdout) != static_cast<std::size_t>(header.size()) ||
        std::fflush(stdout) != 0) {
        std::perror("effect_font_table: standard output");
        return 1;
    }
    return 0;
}
