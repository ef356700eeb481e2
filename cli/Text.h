// The program's texts as the user reads them: the Windows-1252 of the lists
// decoded, and an error worded as a sentence.  Qt Core only, so that the
// command line and the window share them.
#pragma once

#include <QString>

#include <string>

namespace text {

// The program's texts are Windows-1252; the desktop wants Unicode.
QString Decode(const std::string& text);

// The message as the error box shows it: a full stop is added when its last
// character's code lies above that of the full stop.
QString BoxMessage(const QString& message);
// The same for a message in bytes (the last one counts).
std::string BoxMessage(const std::string& message);

} // namespace text
