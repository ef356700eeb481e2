// The error boxes a window would show, recorded in place of shown, for as
// long as a TBoxes lives.
#pragma once

#include "Platform.h"

#include <QString>
#include <QStringList>

struct TBoxes {
    TBoxes()
    {
        platform::SetErrorBoxHook([this](const QString&, const QString& text) { Shown << text; });
    }
    ~TBoxes() { platform::SetErrorBoxHook(nullptr); }
    TBoxes(const TBoxes&) = delete;
    TBoxes& operator=(const TBoxes&) = delete;
    QStringList Shown; // each box's text
};
