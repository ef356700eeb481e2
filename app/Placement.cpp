#include "Placement.h"

#include <algorithm>

namespace {

// One axis: `at` moved inside [low, high] with a start inside first.
int Inside(int at, int length, int low, int high)
{
    return std::max(std::min(at, high + 1 - length), low);
}

} // namespace

QPoint WindowPlace(const QSize& size, const QRect& screen, const QRect& available)
{
    const QPoint centred = screen.center() - QRect(QPoint(0, 0), size).center();
    return {Inside(centred.x(), size.width(), available.left(), available.right()),
            Inside(centred.y(), size.height(), available.top(), available.bottom())};
}
