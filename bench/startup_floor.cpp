// The floor that bench_startup measures the main window against: a frameless
// Qt window of the main window's size, linked against Qt Widgets alone.
//
//   bench_startup_floor empty   the window with nothing in it
//   bench_startup_floor text    the same window with one word-wrapped label:
//                               what drawing any text costs (the font
//                               configuration, the glyphs)
#include "first_frame.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    bench::TFirstFrame firstFrame;
    int one = 1;
    QApplication app(one, argv);
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(690, 335);
    if (argc >= 2 && std::strcmp(argv[1], "text") == 0) {
        auto* label = new QLabel(QStringLiteral("Exit: Exit the application as quickly as possible."), &window);
        label->setGeometry(152, 216, 473, 81);
        label->setWordWrap(true);
        QFont font(QStringLiteral("Verdana"));
        font.setPixelSize(16);
        label->setFont(font);
    }
    window.installEventFilter(&firstFrame);
    window.show();
    return app.exec();
}
