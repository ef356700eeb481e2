/*
 * Works out where a window's top-left corner goes. WindowPlace centres the window on its screen,
 * ParseGeometry reads an X11 geometry string into a TGeometry, and AskedPlace turns that
 * geometry's offset into a corner. Both placements end in Inside, so either way the window is
 * clamped to the free area.
 */
#include "Placement.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// One axis: `at` moved inside [low, high] with a start inside first.
int Inside(int at, int length, int low, int high)
{
    // The min keeps the far edge inside and the max then keeps the start inside, so the start wins
    // when the window is too large. With low 0 and high 1023, at 900 and length 300 gives 724;
    // length 1200 gives -176, raised to 0.
    return std::max(std::min(at, high + 1 - length), low);
}

} // namespace

QPoint WindowPlace(const QSize& size, const QRect& screen, const QRect& available)
{
    const QPoint centred = screen.center() - QRect(QPoint(0, 0), size).center();
    return {Inside(centred.x(), size.width(), available.left(), available.right()),
            Inside(centred.y(), size.height(), available.top(), available.bottom())};
}

std::optional<TGeometry> ParseGeometry(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^=?(?:([0-9]+)[xX]([0-9]+))?(?:([+-])([0-9]+)([+-])([0-9]+))?$"));
    const QRegularExpressionMatch match = form.match(text);
    // Both parts are optional in the pattern, so "" and "=" match it; they are rejected here.
    if (!match.hasMatch() || (!match.hasCaptured(1) && !match.hasCaptured(3)))
        return std::nullopt;
    // Far beyond any screen is as far as it need be.
    const auto number = [&](int group) {
        bool ok = false;
        const qlonglong value = match.captured(group).toLongLong(&ok);
        // Digits too many for toLongLong fail its conversion and also become 1'000'000.
        return ok && value < 1'000'000 ? static_cast<int>(value) : 1'000'000;
    };
    TGeometry geometry;
    if (match.hasCaptured(1))
        geometry.Size = QSize(number(1), number(2));
    if (match.hasCaptured(3)) {
        geometry.Offset = QPoint(number(4), number(6));
        geometry.FromRight = match.captured(3) == u'-';
        geometry.FromBottom = match.captured(5) == u'-';
    }
    return geometry;
}

QPoint AskedPlace(const TGeometry& asked, const QSize& size, const QRect& desktop, const QRect& screen,
                  const QRect& available)
{
    if (!asked.Offset)
        return WindowPlace(size, screen, available);
    // right() + 1 is one past the last column. With a desktop of 0..1919, offset 10 and width 300,
    // "-10" gives 1920 - 10 - 300 = 1610.
    const int x =
        asked.FromRight ? desktop.right() + 1 - asked.Offset->x() - size.width() : desktop.left() + asked.Offset->x();
    const int y =
        asked.FromBottom ? desktop.bottom() + 1 - asked.Offset->y() - size.height() : desktop.top() + asked.Offset->y();
    return {Inside(x, size.width(), available.left(), available.right()),
            Inside(y, size.height(), available.top(), available.bottom())};
}
