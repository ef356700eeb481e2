// Where the window goes on its screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner for a window of `size` on a screen whose whole area is
// `screen` and whose area left free by panels and docks is `available`.
//
// The window is centred on the screen.  On each axis where that leaves part
// of it outside `available`, it is moved just inside; where it is larger than
// `available`, its left or top edge lies on that area's: what cannot be shown
// is at the right or the bottom, and the band, the sheet's start and the Surge
// button, all near the left or the top, stay in view.
QPoint WindowPlace(const QSize& size, const QRect& screen, const QRect& available);
