// The handler does only what is safe in a signal handler.  While an event
// loop watches for it, it raises the sound layer's interrupt flag and writes
// the signal's number to a pipe; the loop watches the other end of the pipe
// and does the rest.  Before any loop runs (the effect list is read, the
// start-up roar plays) and once the main loop is over, nothing would read
// the pipe: the handler then ends the process at once by the signal itself.
#include "Signals.h"

#include "SndPlaySound.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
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

// Whether an event loop reads the pipe: not yet, since the first loop
// waited for events, no longer once the main loop has returned.
enum TPhase : int { BeforeAnyLoop, LoopsWatch, AfterTheLoop };
std::atomic<int> Phase{BeforeAnyLoop};
// The first signal the handler took, for the end of the main loop.
std::atomic<int> Caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");

// Ends the process by `signal`: its default action, delivered as soon as
// the handler that runs this returns (the signal is blocked until then).
void DieBy(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

extern "C" void OnSignal(int signal)
{
    const int saved = errno;
    SndInterrupt();
    // Noted before the phase is read, as the end of the main loop leaves the
    // phase before it reads this: one of the two sees the other.
    int none = 0;
    Caught.compare_exchange_strong(none, signal);
    if (Phase.load() != LoopsWatch) {
        DieBy(signal);
    } else {
        const unsigned char number = static_cast<unsigned char>(signal);
        // With the pipe full a signal already waits for the event loop.
        [[maybe_unused]] const ssize_t written = ::write(Pipe[1], &number, 1);
    }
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
    // A loop that waits for events reads the pipe, now or once it wakes.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, app, [] {
            int before = BeforeAnyLoop;
            Phase.compare_exchange_strong(before, LoopsWatch);
        });
    }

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

void MainLoopEnded()
{
    Phase.store(AfterTheLoop);
    // A signal the handler passed on to a loop that has ended since.
    if (Ending == 0)
        Ending = Caught.load();
}

bool EndSignalCaught()
{
    return Caught.load() != 0;
}
