// The commands' output: bytes written through a buffer whose every write is
// checked, so that output that could not be written is never taken for done.
// To a terminal the control characters of what is written (a file name in a
// message, a line of the list) go as \xNN, so that no text can drive it; tab
// and line feed go as they are.  To a file or pipe every byte goes as it is.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// A write that failed; Error is the system's error number.
class EWriteError : public std::runtime_error {
public:
    explicit EWriteError(int error);
    int Error;
};

class TOutput {
public:
    // Writes to a file descriptor that stays open after it.
    explicit TOutput(int fd);
    // Hands the bytes to `sink` (tests): it may throw as a failed write would.
    explicit TOutput(std::function<void(std::string_view)> sink, bool terminal = false);
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    TOutput& operator<<(std::string_view bytes);
    TOutput& operator<<(const char* text) { return *this << std::string_view(text); }
    TOutput& operator<<(const std::string& bytes) { return *this << std::string_view(bytes); }
    TOutput& operator<<(char c) { return *this << std::string_view(&c, 1); }
    TOutput& operator<<(unsigned long long n);
    TOutput& operator<<(unsigned long n) { return *this << static_cast<unsigned long long>(n); }
    TOutput& operator<<(int n);

    // Hands the buffer to `write`, which appends bytes fit for this output
    // as they are (for a terminal, their control characters shown already:
    // nothing here looks at them again); the buffer is written out once it
    // holds a block.  Throws EWriteError.
    template <class Write>
    void AppendDirect(Write&& write)
    {
        write(Buffer);
        if (Buffer.size() >= BlockSize)
            Flush();
    }

    // Writes out what the buffer holds; throws EWriteError.
    void Flush();
    // Whether the output goes to a terminal.
    bool IsTerminal() const { return Terminal; }

private:
    // What is written at once.  The buffer has room for a block and what
    // one write appends past it, so that it is not moved as it fills.
    static constexpr std::size_t BlockSize = 65536;

    void Put(std::string_view bytes);
    void Drain(std::string_view bytes);

    int Fd = -1;
    std::function<void(std::string_view)> Sink;
    bool Terminal = false;
    std::string Buffer;
};

// Opens /dev/null on whichever of the standard files 0, 1 and 2 is closed,
// read-only for 1 and 2, so that no file the program opens takes its number
// and writes to it still fail ("Bad file descriptor").
void ReserveStandardFiles();
