/*
 * Times, with Google Benchmark, the whole member import of a generated super check partial file
 * into a pool file, file reading and writing included. A temporary folder gets the source file and
 * a power list; a MemberImport with silent prompts and a fixed random seed is set up for ARRL DX
 * CW and activated, and its choices are filled in as text. Each iteration runs process on the same
 * choices, and the number of callers from the last run is reported before the files and folder are
 * removed.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/Prompts.h"
#include "core/Random.h"
#include "core/TextFile.h"
#include "pool/MemberImport.h"

namespace {

// Prompts that show nothing and answer every question with false, so no box can hold up the timed
// loop.
class SilentPrompts final : public zpt::Prompts {
public:
    void message(const std::string&) override {}
    void notice(const std::string&, const std::string&, zpt::NoticeIcon) override {}
    bool question(const std::string&, const std::string&, zpt::NoticeIcon) override { return false; }
    void error(const std::string&) override {}
};

// A super check partial file of 50,000 calls imported for ARRL DX CW into a pool
// file: the whole "Import" button, file reading and writing included.
void superCheckPartialImport(benchmark::State& state)
{
    // mkdtemp replaces the XXXXXX in place, which is why the name is a writable std::string passed
    // through data().
    std::string folder = "/tmp/zpt-bench-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // Two comment lines, then 50,000 calls with CRLF line ends: i 0 gives Q0Z0, i 13 gives Q3Z13.
    std::string scp = "# Release 2026-12-15\r\n# Author: bench\r\n";
    for (int i = 0; i < 50'000; ++i)
        scp += "Q" + std::to_string(i % 10) + "Z" + std::to_string(i) + "\r\n";
    zpt::replaceFile(folder + "/MASTERDX.SCP", scp);
    zpt::replaceFile(folder + "/ARRL-DX-Powers.txt", "5\r\n100\r\n500\r\nKW\r\n");

    SilentPrompts prompts;
    // Seed 42, so each process picks the same callers.
    zpt::MersenneRandom random(42);
    zpt::MemberImport import(prompts, random);
    zpt::ImportSetup setup;
    setup.contest = zpt::Contest::ArrlDxCw;
    setup.settingsPath = folder + "/ImportMembersRestart.rst";
    setup.powerListPath = folder + "/ARRL-DX-Powers.txt";
    import.setup(setup);
    import.activate();
    zpt::ImportChoices& c = import.choices();
    c.source = folder + "/MASTERDX.SCP";
    c.destination = folder + "/pool.txt";
    c.numCallers = "100";
    c.pitchLimit = "200";
    c.minSpeed = "20";
    c.maxSpeed = "30";
    c.minVolume = "50";
    c.maxVolume = "100";

    // Every iteration processes the same choices again and rewrites pool.txt.
    for (auto _ : state) {
        import.process();
        benchmark::DoNotOptimize(import.results().data());
    }
    // The counter is the size of the results left by the last iteration.
    state.counters["callers"] = static_cast<double>(import.results().size());
    for (const char* name : {"/MASTERDX.SCP", "/ARRL-DX-Powers.txt", "/pool.txt"})
        ::unlink((folder + name).c_str());
    ::rmdir(folder.c_str());
}
BENCHMARK(superCheckPartialImport)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
