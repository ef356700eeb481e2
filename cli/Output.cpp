#include "Output.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr std::size_t BufferSize = 65536;

} // namespace

EWriteError::EWriteError(int error) : std::runtime_error(std::strerror(error)), Error(error) {}

TOutput::TOutput(int fd) : Fd(fd), Terminal(::isatty(fd) == 1)
{
    Buffer.reserve(BufferSize);
}

TOutput::TOutput(std::function<void(std::string_view)> sink, bool terminal) : Sink(std::move(sink)), Terminal(terminal)
{
}

TOutput& TOutput::operator<<(std::string_view bytes)
{
    if (Buffer.size() + bytes.size() > BufferSize) {
        Flush();
        if (bytes.size() >= BufferSize) {
            Drain(bytes);
            return *this;
        }
    }
    Buffer += bytes;
    return *this;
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
    // The buffer is emptied first: after a failure nothing of it is retried.
    std::string pending;
    pending.swap(Buffer);
    Buffer.reserve(BufferSize);
    Drain(pending);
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
