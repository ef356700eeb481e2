// The child side of bench_startup: reports the first frame a window paints.
#pragma once

#include <QApplication>
#include <QEvent>

#include <cstdio>
#include <cstdlib>
#include <link.h>

namespace bench {

// The shared objects mapped into this process, the program itself included.
inline int LoadedObjects()
{
    int count = 0;
    ::dl_iterate_phdr(
        [](dl_phdr_info*, size_t, void* n) {
            ++*static_cast<int*>(n);
            return 0;
        },
        &count);
    return count;
}

// On the first paint of the watched window, once that paint is done, writes
// "painted <objects at start> <objects at first frame>" on stdout and ends
// the process.
class TFirstFrame : public QObject {
public:
    TFirstFrame() : AtStart(LoadedObjects()) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            watched->removeEventFilter(this);
            // Let the paint finish and reach the screen before reporting.
            QMetaObject::invokeMethod(
                qApp,
                [atStart = AtStart] {
                    std::printf("painted %d %d\n", atStart, LoadedObjects());
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    int AtStart;
};

} // namespace bench
