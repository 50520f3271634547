// The statistics window over a practice history of 100,000 QSOs, opened as
// Scores > Statistics opens it: the history through the practice recorder, the
// window built, shown and drawn on screen (offscreen platform). Then a new date
// range read and drawn again.
#include <QApplication>
#include <QDateEdit>
#include <QPixmap>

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
    std::vector<double> redraw;
    for (int i = 0; i < 9; ++i) {
        PracticeRecorder recorder(path, prompts);
        const auto begin = std::chrono::steady_clock::now();
        History* history = recorder.historyForReading();
        if (!history)
            return EXIT_FAILURE;
        TfmStatistics window(*history, paths, dialogs, prompts);
        window.show();
        const QPixmap drawn = window.grab();  // paints the page on show once
        open.push_back(since(begin));
        if (drawn.isNull())
            return EXIT_FAILURE;

        const auto again = std::chrono::steady_clock::now();
        window.deFrom->setDate(window.deFrom->date().addDays(30));
        window.refresh();  // as the settled date does
        (void)window.grab();
        redraw.push_back(since(again));
    }
    report("statistics window with 100,000 QSOs, open and draw", open);
    report("statistics window with 100,000 QSOs, a new date range read and drawn", redraw);
    return EXIT_SUCCESS;
}
