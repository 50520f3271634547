// Recording QSOs into a practice history that already holds 100,000, one commit
// each as in a session; and the size of the file per 10,000 QSOs.
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HistoryFill.h"
#include "session/PracticeStatistics.h"

using namespace zpt;

namespace {

// Size in bytes of the file at path, or 0 when stat fails, so a missing file prints as an empty
// database instead of stopping the run.
long long fileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// CPU time of this thread: what the recording costs, without the waits for the
// processor on a loaded machine.
double threadCpuMs()
{
    // Uses this thread's CPU clock rather than the wall clock, so time spent waiting for the disk
    // or for the processor is left out; seconds and nanoseconds are both brought to milliseconds.
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Takes the samples by value, so sorting leaves the caller's vector in its order; picks the
// element at index p*(n-1) rounded down, without interpolating: with 3000 samples and p 0.99 that
// is index 2969 (0.99*2999 = 2969.01).
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const std::string path = folder + "/history-bench.sqlite";
    // Removes the database and its -wal and -shm side files left by an earlier run, so the fill
    // starts from an empty history every time.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
    const int filled = 100000;
    {
        // This History lives only inside the block, so it is closed before the file's size is read
        // below.
        History history(path);
        const auto begin = std::chrono::steady_clock::now();
        bench::fillHistory(history, filled);
        std::printf("filled %d QSOs in %.1f s\n", filled,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        // Moves everything still in the write-ahead log into the main file and truncates the log,
        // so the size of path alone covers all the filled QSOs.
        history.database().execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    // With 100,000 QSOs the divisor is 10, so for example a 25 MB file prints as 2.50 MB per
    // 10,000 QSOs.
    std::printf("database size: %.2f MB for %d QSOs = %.2f MB per 10,000 QSOs\n", fileSize(path) / 1e6, filled,
                fileSize(path) / 1e6 / (filled / 10000.0));

    // Reopens the filled file, so the recording below runs against a history that was opened, not
    // one just written.
    History history(path);
    SessionRecord s;
    s.contest = "Vexil ZPT";
    s.started = 47000.5;
    const auto id = history.beginSession(s);
    // A fixed seed, so every run records the same QSOs.
    std::mt19937 random(99);
    const int recorded = 3000;
    std::vector<double> ms;
    std::vector<double> cpuMs;
    ms.reserve(recorded);
    for (int i = 0; i < recorded; ++i) {
        // i / 86400.0 spaces the QSOs one second apart as a fraction of a day after s.started: the
        // QSO with i 3600 lies 0.041667 later.
        const QsoRecord q = bench::plausibleQso(random, id, i, s.started + i / 86400.0);
        // Both clocks bracket addQso only; building the QSO before them stays out of the figures.
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = threadCpuMs();
        history.addQso(q);
        cpuMs.push_back(threadCpuMs() - cpuBegin);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::printf("  CPU time of the recording thread: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                percentile(cpuMs, 0.5), percentile(cpuMs, 0.99), *std::max_element(cpuMs.begin(), cpuMs.end()));
    std::printf("recording one QSO (own commit), %d QSOs onto %d: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                recorded, filled, percentile(ms, 0.5), percentile(ms, 0.99), *std::max_element(ms.begin(), ms.end()));

    std::vector<double> statsMs;
    for (int i = 0; i < 5; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        const auto stats = practiceStatistics(history, {});
        statsMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        // The empty filter must count all 103,000 QSOs; any other count ends the run with failure
        // instead of printing a timing.
        if (stats.fieldErrors.qsos != filled + recorded)
            return EXIT_FAILURE;
    }
    std::printf("statistics of %d QSOs (core only): median of 5 %.1f ms\n", filled + recorded, percentile(statsMs, 0.5));

    // The window's two steps: the history read once, then each filter counted from memory.
    std::vector<double> readMs;
    std::vector<double> readCpuMs;
    std::vector<double> countMs;
    for (int i = 0; i < 5; ++i) {
        auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = threadCpuMs();
        // Reading the history into memory is timed on its own, apart from the counting of the
        // filter that follows.
        const PracticeRecords records(history);
        readCpuMs.push_back(threadCpuMs() - cpuBegin);
        readMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        HistoryFilter range;
        // The start of the range moves by 30 each round, 46000 up to 46120, while its end stays at
        // 47000.
        range.from = 46000.0 + 30 * i;
        range.to = 47000.0;
        begin = std::chrono::steady_clock::now();
        const auto stats = records.statistics(range);
        countMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        // A range that counts no QSO ends the run with failure.
        if (stats.fieldErrors.qsos == 0)
            return EXIT_FAILURE;
    }
    std::printf("reading %d QSOs for the statistics: median of 5 %.1f ms (CPU %.1f ms); "
                "a date range counted from them: median %.1f ms\n",
                filled + recorded, percentile(readMs, 0.5), percentile(readCpuMs, 0.5), percentile(countMs, 0.5));
    return EXIT_SUCCESS;
}
