// Where the window goes on its screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// The top-left corner for a window of `size` on a screen whose whole area is
// `screen` and whose area left free by panels and docks is `available`.
//
// The window is centred on the screen.  On each axis where that leaves part
// of it outside `available`, it is moved just inside; where it is larger than
// `available`, its left or top edge lies on that area's: what cannot be shown
// is at the right or the bottom, and the band, the sheet's start and the Surge
// button, all near the left or the top, stay in view.
QPoint WindowPlace(const QSize& size, const QRect& screen, const QRect& available);

// A window geometry as X11 writes it (-qwindowgeometry, -geometry):
// "[=][WIDTHxHEIGHT][{+-}X{+-}Y]", at least one of the two parts.
struct TGeometry {
    std::optional<QSize> Size;    // unused: the window's size is fixed
    std::optional<QPoint> Offset; // from the left and top, or
    bool FromRight = false;       // X is from the right edge ("-X")
    bool FromBottom = false;      // Y is from the bottom edge ("-Y")
};
// None when `text` is no such geometry.
std::optional<TGeometry> ParseGeometry(const QString& text);

// The top-left corner for a window of `size` that `asked` to be put at its
// offset from the edges of `desktop` (all screens together), kept inside
// `available` (the free area of the screen it is to be on) the way
// WindowPlace keeps it: whatever is asked, the window stays where it can be
// reached.  With no offset asked, WindowPlace on `screen`.
QPoint AskedPlace(const TGeometry& asked, const QSize& size, const QRect& desktop, const QRect& screen,
                  const QRect& available);
