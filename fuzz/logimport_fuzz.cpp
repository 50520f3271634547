// Saved logs taken into a practice history: any bytes as up to four log files
// (a form feed starts the next file), imported into a new history on a real
// SQLite file, then imported again, then counted by the statistics and written
// as the CSV table. Files of one session in several copies, cut logs and
// damaged lines all go through the same grouping and replacing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSeams.h"
#include "core/TextFile.h"
#include "session/History.h"
#include "session/LogImport.h"
#include "session/PracticeStatistics.h"

using namespace zpt;
using fuzz::require;

namespace {

constexpr std::size_t mostFiles = 4;

std::vector<std::string> splitFiles(std::string_view bytes)
{
    std::vector<std::string> files;
    while (files.size() + 1 < mostFiles) {
        const auto end = bytes.find('\f');
        if (end == std::string_view::npos)
            break;
        files.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    files.emplace_back(bytes);
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFolder folder;
    const std::string historyPath = folder.file("history.sqlite");
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((historyPath + suffix).c_str());

    // Named in order, as the import reads a folder's logs.
    const auto contents = splitFiles({reinterpret_cast<const char*>(data), size});
    std::vector<std::string> files;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        files.push_back(folder.file("QX0Z-" + std::to_string(i) + ".log"));
        replaceFile(files.back(), contents[i]);
    }

    History history(historyPath);
    const LogImportReport first = importSavedLogs(history, files);
    require(!first.text().empty());
    require(first.sessionsAdded + first.sessionsReplaced <= static_cast<std::int32_t>(files.size()));
    require(first.alreadyInHistory + static_cast<std::int32_t>(first.notLogs.size()) <=
            static_cast<std::int32_t>(files.size()));
    const std::int64_t qsos = history.qsoCount();
    require(qsos <= first.qsosAdded);

    // Taken once: the same files again add nothing and replace nothing.
    const LogImportReport again = importSavedLogs(history, files);
    require(again.sessionsAdded == 0 && again.sessionsReplaced == 0 && again.qsosAdded == 0);
    require(history.qsoCount() == qsos);

    const PracticeStatistics stats = practiceStatistics(history, {});
    require(stats.qsos() == qsos);
    std::int64_t inSessions = 0;
    for (const SessionProgress& p : stats.sessions)
        inSessions += p.qsos;
    require(inSessions == qsos);
    const std::string csv = qsoTableCsv(history, {});
    require(csv.find("\r\n") != std::string::npos);
    return 0;
}
