// What screen readers see of the window's own controls: the accessible
// interfaces of its labels, pictures and shapes, and the captions that label
// the four value lines.  The window names its controls itself, and a label
// announces its own changes (Controls.h).
#pragma once

class QWidget;

namespace accessibility {

// Makes the labels, pictures and shapes, and the history window, known to
// assistive technology, once per process; the buttons are Qt's own push
// buttons.
void Install();

// Joins a value line to the caption that labels it.
void LabelledBy(QWidget* value, QWidget* caption);

} // namespace accessibility
