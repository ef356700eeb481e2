// The few services the window expects of its desktop: the error box that
// reports any error a handler raises, and the clipboard.  The text
// conversion they use comes with them (Text.h).
#pragma once

#include "Text.h"

#include <QString>

#include <functional>

namespace platform {

// Tests answer the error box in advance: while set, the box hands the message
// it would show here instead of opening the box.
void SetErrorBoxHook(std::function<void(const QString& title, const QString& text)> hook);

// Runs a handler the way the event loop does: an error it raises ends it and
// is shown in the error box; the program goes on.
void Guarded(const std::function<void()>& handler);

// Replaces the clipboard's contents with plain text.
void SetClipboardText(const QString& text);

} // namespace platform
