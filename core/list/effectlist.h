// Reading the effect list: templates from the lines of "Surges.txt".
#pragma once

#include "fingerprint.h"
#include "sheet.h"
#include "textencoding.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// An input/output error, worded as the user sees it ("File not found").
class EInOutError : public std::runtime_error {
public:
    EInOutError(int errorCode, const std::string& message) : std::runtime_error(message), ErrorCode(errorCode) {}
    // Worded for the system error number: "File not found", "Invalid
    // filename", "Too many open files", "File access denied", "I/O error %d".
    explicit EInOutError(int errorCode);
    int ErrorCode;
};

// What a reader can tell about each line besides its template (the list
// check listens; the loader does not).
class TEffectLineObserver {
public:
    enum class TEnd { None, CR, LF, CRLF }; // None: the file (or a Ctrl-Z) ended the line
    virtual ~TEffectLineObserver() = default;
    // A line has ended: its template, its first characters (the ones
    // skipped, at most five), and its length in characters without the line
    // end.
    virtual void LineRead(const std::string& templ, std::string_view skipped, std::size_t length) = 0;
    // A character of the template that Windows-1252 lacks, and that the
    // template holds as "?" (U+FFFD for bytes that are no UTF-8); told
    // before the line is.
    virtual void Lacking(char32_t) {}
    // How that line ended, told before the next line is read.  A CR's is
    // known only with the byte after it.
    virtual void LineEnded(TEnd end) = 0;
};

// Splits file bytes into templates as they arrive.  A line ends at CR, LF
// or CR LF; the first Ctrl-Z ends the file; characters 1 to 5 of a line are
// skipped and 6 to 260 kept.  A list read as UTF-8 has each character made
// its Windows-1252 byte first (or "?"), and a byte order mark at its start
// dropped; a list read as Windows-1252 is taken byte for byte.
class TEffectListReader {
public:
    static constexpr std::size_t Skipped = 5;
    static constexpr std::size_t Kept = 255;

    explicit TEffectListReader(TEffectList& list, TEffectLineObserver* observer = nullptr,
                               TListEncoding encoding = TListEncoding::Windows1252)
        : List(list), Observer(observer), Encoding(encoding)
    {
    }

    // Takes the next bytes of the file; false once the end (Ctrl-Z) is seen.
    bool Feed(std::string_view bytes);
    // The physical end of the file.
    void Finish();

private:
    bool Take(char c);                  // one Windows-1252 character; false at the Ctrl-Z
    void TakeRun(std::string_view run); // characters that end no line
    void TakeCharacter(char32_t c);
    void EndLine();
    void TellEnd(TEffectLineObserver::TEnd end)
    {
        if (Observer)
            Observer->LineEnded(end);
    }

    TEffectList& List;
    TEffectLineObserver* Observer;
    TListEncoding Encoding;
    TUtf8Decoder Decoder;
    bool AtStart = true; // no character read yet, so a byte order mark is dropped
    std::string Line;
    std::string Head;       // the characters skipped, for the observer
    std::size_t Length = 0; // characters of the current line so far
    bool InLine = false;    // a line has begun
    bool AfterCR = false;   // an LF now belongs to the line end
    bool Ended = false;     // Ctrl-Z seen
};

// Templates from file bytes (for tests and tools), read as the loader reads
// them.
TEffectList ParseEffectList(std::string_view bytes);

// Replaces the list with the templates of the file (by default "Surges.txt"
// in the working directory), read as UTF-8 or as Windows-1252 as
// TListEncodingSniffer tells.  Throws EInOutError when the file cannot be
// opened (the list is left as it was) or read (the list keeps what was read).
void LoadSurgeList(TEffectList& list, const std::string& path = "Surges.txt");
// The same, and the fingerprint of the bytes read, taken in the same pass so
// that it names exactly the list loaded.  Left as it was when the file
// cannot be opened.
void LoadSurgeList(TEffectList& list, const std::string& path, TFingerprint& fingerprint);

// How a FIFO that no one writes to yet is opened: at once, and read as
// empty, so that the window can never hang on one; or once a writer opens
// it, as `cat` waits for one (the command line).  A signal ends the wait.
enum class TFifoWait { Never, ForWriter };

// Reads the file as LoadSurgeList does, handing `take` one chunk after the
// other until the file ends or `take` returns false; the same errors.
void ReadEffectListFile(const std::string& path, const std::function<bool(std::string_view)>& take,
                        TFifoWait wait = TFifoWait::Never);
// The same on a descriptor open already (standard input), from where it
// stands; the same limit and errors.
void ReadEffectListStream(int fd, const std::function<bool(std::string_view)>& take);

// Files larger than this are refused, so that a device that never ends
// cannot hold the program.
constexpr std::size_t MaxEffectListBytes = 64u << 20;
