// The handler does only what is safe in a signal handler: it raises the sound
// layer's interrupt flag and writes the signal's number to a pipe.  The event
// loop watches the other end of the pipe and does the rest.
#include "Signals.h"

#include "sndplay.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr int Watched[] = {SIGINT, SIGTERM};

// [0] is read by the event loop, [1] written by the handler.
int Pipe[2] = {-1, -1};

// The first signal the event loop has seen; touched on the main thread only.
int Ending = 0;

extern "C" void OnSignal(int signal)
{
    const int saved = errno;
    SndInterrupt();
    const unsigned char number = static_cast<unsigned char>(signal);
    // With the pipe full a signal already waits for the event loop.
    [[maybe_unused]] const ssize_t written = ::write(Pipe[1], &number, 1);
    errno = saved;
}

bool OpenPipe()
{
    if (::pipe(Pipe) != 0)
        return false;
    for (const int end : Pipe) {
        const int flags = ::fcntl(end, F_GETFL);
        if (flags < 0 || ::fcntl(end, F_SETFL, flags | O_NONBLOCK) != 0 || ::fcntl(end, F_SETFD, FD_CLOEXEC) != 0)
            return false;
    }
    return true;
}

// Reads whatever the handler wrote; the first signal is the one that counts.
void ReadPipe()
{
    unsigned char numbers[16];
    for (;;) {
        const ssize_t got = ::read(Pipe[0], numbers, sizeof numbers);
        if (got > 0) {
            if (Ending == 0)
                Ending = numbers[0];
        } else if (got == 0 || errno != EINTR) {
            return;
        }
    }
}

// Run as the application object goes, after the window and the sound.
void EndBySignal()
{
    if (Ending == 0)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, Ending);
    if (::sigaction(Ending, &action, nullptr) == 0 && ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr) == 0)
        ::raise(Ending);
    // Should the signal not end the process, main returns 128 + its number.
}

void Fail()
{
    std::fprintf(stderr, "quillovar: cannot watch for SIGINT and SIGTERM: %s\n", std::strerror(errno));
}

} // namespace

void EndOnSignals()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || Pipe[0] >= 0)
        return;
    if (!OpenPipe()) {
        Fail();
        return;
    }

    // A loop that starts after the signal was seen (the main one, once the
    // error box of the start-up is closed) ends as soon as it runs.
    auto* again = new QTimer(app);
    again->setInterval(50);
    QObject::connect(again, &QTimer::timeout, [] { QCoreApplication::exit(128 + Ending); });
    auto* notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, [again] {
        ReadPipe();
        if (Ending == 0)
            return;
        QCoreApplication::exit(128 + Ending);
        again->start();
    });
    qAddPostRoutine(EndBySignal);

    for (const int signal : Watched) {
        struct sigaction action {};
        struct sigaction old {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(signal, nullptr, &old) != 0) {
            Fail();
            continue;
        }
        if (old.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(signal, &action, nullptr) != 0)
            Fail();
    }
}
