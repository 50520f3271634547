#pragma once

#include <array>
#include <string>

namespace zpt {

// Every file and folder the program uses, below the program folder.
enum class PathEntry : int {
    ContestRestart = 0,
    CommRestart = 1,
    UserRestart = 2,
    CallersToSendRestart = 3,
    ImportMembersRestart = 4,
    ConfigRestart = 5,
    ArrlDxPowers = 6,
    ArduinoTestRestart = 7,
    MainDisplayRestart = 8,
    UserNotes = 9,
    BuildNotes = 10,
    PotentiometerDataSheet = 11,
    AmplifierDataSheet = 12,
    CallersSourceData = 13,
    LogsDir = 14,
    ArrlDxLogsDir = 15,
    ZptLogsDir = 16,
    DocumentsDir = 17,
};

inline constexpr int pathEntryCount = 18;

// The directory of the running executable (/proc/self/exe), without a trailing "/".
std::string programFolderOfExecutable();

// The path of the running executable.
std::string executablePath();

class PathCatalogue {
public:
    // Builds every entry below the folder and creates the four data directories
    // where they are missing (failures to create are silent: later writes report).
    explicit PathCatalogue(std::string programFolder);

    const std::string& programFolder() const { return programFolder_; }
    const std::string& operator[](PathEntry entry) const;
    const std::string& path(PathEntry entry) const { return (*this)[entry]; }

    // The only entry that changes after start: the pool taken into use.
    void setCallerPool(std::string path);

    // The name of an entry below the program folder ("Documents/LM358-DataSheet.pdf").
    static const char* relativeName(PathEntry entry);

private:
    std::string programFolder_;
    std::array<std::string, pathEntryCount> paths_;
};

} // namespace zpt
