// The texts the command line reads and writes: its arguments, held one byte
// a character; UTF-8 for what it prints; and a surge as text or as a JSON
// line, its control characters shown for a terminal.
#pragma once

#include "sheet.h"

#include <QString>

#include <string>

// The program's name, as it calls itself in its messages and help.
inline const QString Program = QStringLiteral("quillovar");

// An argument as the system passed it, one byte a character (Latin-1): the
// parser reads only ASCII option names and numbers in it, and a file name
// converts back to exactly the bytes it came as.
QString FromBytes(const std::string& bytes);
std::string Bytes(const QString& held);

// Text of the program's own (help, messages), as UTF-8.
std::string Utf8(const QString& text);

// The lines of a sheet as the output takes them, each byte of Windows-1252
// through one table: as UTF-8, and for a terminal with the control
// characters (but tab and line feed) written as \xNN, so that what a list
// holds cannot drive it.  Each appends to `out`.

// One surge as a JSON object on a line of its own: target, duration,
// special, effect, each as the sheet holds it.  On a terminal only DEL and
// the C1 controls need showing: JSON escapes the rest.
void AppendJsonLine(std::string& out, const SurgeSheet& sheet, bool terminal);

// One surge as roll prints it: the lines as Copy puts them on the clipboard,
// with LF in place of CR LF and no empty line, so that an empty line parts
// two surges and nothing else.  A Special line with items ends in a line
// break of its own, which Copy keeps and this drops.
void AppendPlainText(std::string& out, const SurgeSheet& sheet, bool terminal);
