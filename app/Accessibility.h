// What screen readers see of the window: the accessible interfaces of the
// program's own controls, their names, the captions that label the four value
// lines, and the announcements when a line changes.
#pragma once

#include <QString>

class QWidget;
class TLabel;
class TMain;

namespace accessibility {

// Makes the labels, pictures and shapes known to assistive technology, once
// per process; the buttons are Qt's own push buttons.
void Install();

// Names the window's buttons (without their access-key marks), describes the
// paper clip, names the logo and joins each value line to its caption.
void Describe(TMain& window);

// The text a label shows, as plain text: its access-key marks taken out
// ("&&" shows one "&", a single "&" shows nothing) and CR LF read as one
// line break.
QString ShownText(const QString& caption);

// Announces that `label`'s text was `old` and is now its caption: the text
// update and the name change that screen readers listen for.
void CaptionChanged(TLabel* label, const QString& old);

// The caption that labels `value`, or null.
QWidget* CaptionOf(const QWidget* value);

} // namespace accessibility
