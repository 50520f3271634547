// The statistics window over a practice history of 100,000 QSOs: from the
// command to the window drawn on screen (offscreen platform).
#include <QApplication>
#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HistoryFill.h"
#include "fakes/FakeSeams.h"
#include "session/ui/Statistics.h"

using namespace zpt;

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
    History history(path);
    PathCatalogue paths(folder);
    test::FakeDialogs dialogs;
    test::FakePrompts prompts;
    std::vector<double> ms;
    for (int i = 0; i < 7; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        TfmStatistics window(history, paths, dialogs, prompts);
        window.show();
        const QPixmap drawn = window.grab();  // paints every chart once
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        if (drawn.isNull())
            return EXIT_FAILURE;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("statistics window with 100,000 QSOs, open and draw: median %.1f ms, min %.1f ms, max %.1f ms (7 runs)\n",
                ms[ms.size() / 2], ms.front(), ms.back());
    return EXIT_SUCCESS;
}
