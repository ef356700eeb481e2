#include "Output.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

bool IsControl(unsigned char b)
{
    return (b < 0x20 && b != '\t' && b != '\n') || b == 0x7F;
}

// The length of the UTF-8 sequence of more than one byte that begins
// `bytes`, or 0 when none does.
std::size_t SequenceLength(std::string_view bytes)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if (next < 0x80 || next > 0xBF)
            return 0;
    }
    return length;
}

void AppendShown(std::string& out, unsigned char code)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += Digits[code >> 4];
    out += Digits[code & 0xF];
}

// The bytes as a terminal is to get them: C0 controls but tab and line feed,
// DEL, and the C1 controls, as UTF-8 (U+0080 to U+009F) or as bytes of their
// own (a terminal that reads Latin-1 obeys them), written as \xNN of their
// code.  Everything else is left as it is.
std::string Shown(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 16);
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            if (IsControl(b))
                AppendShown(out, b);
            else
                out += static_cast<char>(b);
            ++i;
        } else if (const std::size_t length = SequenceLength(bytes.substr(i))) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            if (b == 0xC2 && second <= 0x9F)
                AppendShown(out, second);
            else
                out.append(bytes.substr(i, length));
            i += length;
        } else {
            if (b <= 0x9F)
                AppendShown(out, b);
            else
                out += static_cast<char>(b);
            ++i;
        }
    }
    return out;
}

// Whether anything in `bytes` may be a control character.
bool MayHoldControls(std::string_view bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (IsControl(b) || (b >= 0x80 && b <= 0x9F))
            return true;
    }
    return false;
}

} // namespace

EWriteError::EWriteError(int error) : std::runtime_error(std::strerror(error)), Error(error) {}

TOutput::TOutput(int fd) : Fd(fd), Terminal(::isatty(fd) == 1)
{
    Buffer.reserve(2 * BlockSize);
}

TOutput::TOutput(std::function<void(std::string_view)> sink, bool terminal) : Sink(std::move(sink)), Terminal(terminal)
{
    Buffer.reserve(2 * BlockSize);
}

TOutput& TOutput::operator<<(std::string_view bytes)
{
    if (Terminal && MayHoldControls(bytes))
        Put(Shown(bytes));
    else
        Put(bytes);
    return *this;
}

void TOutput::Put(std::string_view bytes)
{
    if (Buffer.size() + bytes.size() > BlockSize) {
        Flush();
        if (bytes.size() >= BlockSize) {
            Drain(bytes);
            return;
        }
    }
    Buffer += bytes;
}

TOutput& TOutput::operator<<(unsigned long long n)
{
    return *this << std::to_string(n);
}

TOutput& TOutput::operator<<(int n)
{
    return *this << std::to_string(n);
}

void TOutput::Flush()
{
    if (Buffer.empty())
        return;
    // The buffer is emptied however the write ends: after a failure nothing
    // of it is retried.  It keeps its room for the next block.
    struct TEmptied {
        std::string& Held;
        ~TEmptied() { Held.clear(); }
    } emptied{Buffer};
    Drain(Buffer);
}

void TOutput::Drain(std::string_view bytes)
{
    if (Sink) {
        Sink(bytes);
        return;
    }
    while (!bytes.empty()) {
        const ssize_t done = ::write(Fd, bytes.data(), bytes.size());
        if (done >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(done));
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A non-blocking descriptor handed down by the caller: wait.
            pollfd wait{Fd, POLLOUT, 0};
            if (::poll(&wait, 1, -1) >= 0 || errno == EINTR)
                continue;
        }
        throw EWriteError(errno);
    }
}

void ReserveStandardFiles()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}
