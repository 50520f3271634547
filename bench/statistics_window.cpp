// The statistics window over a practice history of 100,000 QSOs, opened as
// Scores > Statistics opens it: the history through the practice recorder, the
// window built, shown and drawn on screen (offscreen platform). Then a new date
// range read and drawn again.
#include <QApplication>
#include <QDateEdit>
#include <QPixmap>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HistoryFill.h"
#include "fakes/FakeSeams.h"
#include "session/PracticeRecorder.h"
#include "session/ui/Statistics.h"

using namespace zpt;

namespace {

void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %.1f ms, min %.1f ms, max %.1f ms (%zu runs)\n", what, ms[ms.size() / 2], ms.front(),
                ms.back(), ms.size());
}

double since(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

// CPU time of this thread: the window's own cost, without the waits for the
// processor on a shared machine.
double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const std::string path = folder + "/statistics-bench.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
    {
        History history(path);
        bench::fillHistory(history, 100000);
    }
    PathCatalogue paths(folder);
    test::FakeDialogs dialogs;
    test::FakePrompts prompts;
    std::vector<double> open;
    std::vector<double> openCpu;
    std::vector<double> redraw;
    std::vector<double> redrawCpu;
    for (int i = 0; i < 9; ++i) {
        PracticeRecorder recorder(path, prompts);
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = threadCpuMs();
        History* history = recorder.historyForReading();
        if (!history)
            return EXIT_FAILURE;
        TfmStatistics window(*history, paths, dialogs, prompts);
        window.show();
        const QPixmap drawn = window.grab();  // paints the page on show once
        open.push_back(since(begin));
        openCpu.push_back(threadCpuMs() - cpuBegin);
        if (drawn.isNull())
            return EXIT_FAILURE;

        const auto again = std::chrono::steady_clock::now();
        const double cpuAgain = threadCpuMs();
        window.deFrom->setDate(window.deFrom->date().addDays(30));
        window.refresh();  // as the settled date does
        (void)window.grab();
        redraw.push_back(since(again));
        redrawCpu.push_back(threadCpuMs() - cpuAgain);
    }
    report("statistics window with 100,000 QSOs, open and draw", open);
    report("  CPU time of the UI thread", openCpu);
    report("statistics window with 100,000 QSOs, a new date range read and drawn", redraw);
    report("  CPU time of the UI thread", redrawCpu);
    return EXIT_SUCCESS;
}
