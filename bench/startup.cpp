// Start to first frame, and peak memory, of the main window against the floor
// of any Qt window: a frameless window of the same size, empty or showing one
// word-wrapped label (bench_startup_floor, which links Qt Widgets alone).
// One run prints both figures side by side, with their ratios:
//
//   bench_startup [--runs N]
//
// Each sample is a fresh process, timed from its start until it reports its
// first frame painted; its peak resident memory comes from wait4().  The main
// window is this program again ("child"), linked as the program is, started
// in a folder with the shipped effect list and a seed whose first surge does
// not call for the roar.  Each child also reports how many shared objects it
// had mapped when main() began (what the loader brought in) and at its first
// frame.
#include "FrmMain.h"
#include "first_frame.h"
#include "rollcontext.h"

#include <QApplication>
#include <QFont>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int Child(char** argv)
{
    bench::TFirstFrame firstFrame;
    int one = 1;
    QApplication app(one, argv);
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    // Seed 4: a first surge without a roar.
    TMain window(std::string("Surges.txt"), [](TRollContext& dice) { dice.PlatformSeed = 4; });
    window.installEventFilter(&firstFrame);
    window.show();
    return app.exec();
}

struct TSample {
    double Ms;
    double MaxRssKiB;
    double ObjectsAtStart;
    double ObjectsAtFrame;
};

TSample Spawn(const char* program, const char* argument)
{
    int out[2];
    if (::pipe(out) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(program, program, argument, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(out[1]);
    char buffer[64] = {};
    const ssize_t got = ::read(out[0], buffer, sizeof buffer - 1);
    const auto painted = std::chrono::steady_clock::now();
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    int atStart = 0, atFrame = 0;
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(buffer, "painted %d %d", &atStart, &atFrame) != 2) {
        std::fprintf(stderr, "%s %s did not report a frame\n", program, argument);
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(painted - start).count(), static_cast<double>(usage.ru_maxrss),
            static_cast<double>(atStart), static_cast<double>(atFrame)};
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "child") == 0)
        return Child(argv);

    int runs = 15;
    if (argc >= 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "none", 1);
    // Found before the working folder changes: argv[0] may be relative.
    const std::string self = "/proc/self/exe";
    char selfPath[4096] = {};
    if (::readlink(self.c_str(), selfPath, sizeof selfPath - 1) <= 0) {
        std::perror(self.c_str());
        return 2;
    }
    // The main window starts where the shipped effect list lives.
    if (::chdir(QUILLOVAR_SOURCE_DIR) != 0) {
        std::perror(QUILLOVAR_SOURCE_DIR);
        return 2;
    }

    struct TKind {
        const char* Name;
        const char* Program;
        const char* Argument;
    };
    const TKind kinds[] = {{"empty", QUILLOVAR_STARTUP_FLOOR, "empty"},
                           {"one label", QUILLOVAR_STARTUP_FLOOR, "text"},
                           {"main", selfPath, "child"}};
    constexpr int kKinds = 3;
    std::vector<TSample> samples[kKinds];
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so that a slow moment of the machine hits all three.
        for (int k = 0; k < kKinds; ++k)
            samples[k].push_back(Spawn(kinds[k].Program, kinds[k].Argument));
    }
    TSample median[kKinds];
    for (int k = 0; k < kKinds; ++k) {
        auto of = [&](double TSample::*field) {
            std::vector<double> v;
            for (const TSample& s : samples[k])
                v.push_back(s.*field);
            return Median(v);
        };
        median[k] = {of(&TSample::Ms), of(&TSample::MaxRssKiB), of(&TSample::ObjectsAtStart),
                     of(&TSample::ObjectsAtFrame)};
    }
    const TSample& empty = median[0];
    const TSample& label = median[1];
    const TSample& main = median[2];
    std::printf("platform: %s, %d runs each, medians\n", std::getenv("QT_QPA_PLATFORM"), runs);
    std::printf("%-22s %10s %10s %10s\n", "", "main", "one label", "empty");
    std::printf("%-22s %10.1f %10.1f %10.1f\n", "first frame (ms)", main.Ms, label.Ms, empty.Ms);
    std::printf("%-22s %10.1f %10.1f %10.1f\n", "peak memory (MiB)", main.MaxRssKiB / 1024, label.MaxRssKiB / 1024,
                empty.MaxRssKiB / 1024);
    std::printf("%-22s %10.0f %10.0f %10.0f\n", "objects at main()", main.ObjectsAtStart, label.ObjectsAtStart,
                empty.ObjectsAtStart);
    std::printf("%-22s %10.0f %10.0f %10.0f\n", "objects at first frame", main.ObjectsAtFrame, label.ObjectsAtFrame,
                empty.ObjectsAtFrame);
    std::printf("main against one label: time %.3f, memory %.3f (goal <= 1.10 each)\n", main.Ms / label.Ms,
                main.MaxRssKiB / label.MaxRssKiB);
    std::printf("main against empty:     time %.3f, memory %.3f\n", main.Ms / empty.Ms,
                main.MaxRssKiB / empty.MaxRssKiB);
    return 0;
}
