#pragma once

#include <string>

namespace zpt {

// Where the program keeps its settings, pools, logs and documents. A program
// folder the user can write is used as it is (the portable folder); an installed
// program (bin/ beside share/zpt-simulator/) or a folder the user cannot write
// keeps them in the user's data folder with the same layout, first filled with
// the data files shipped with the program.
struct DataFolder {
    std::string path;            // the folder every file of the catalogue lies in
    std::string shippedFolder;   // the shipped data files; empty for the portable folder
    bool installed = false;
};

// What the choice depends on, gathered by dataFolderOfThisProgram().
struct DataFolderFacts {
    std::string programFolder;
    bool programFolderWritable = true;
    std::string xdgDataHome;   // $XDG_DATA_HOME, empty when unset
    std::string home;          // the user's home folder
};

// The folder inside the user's data folder.
inline constexpr const char* userDataFolderName = "ZPT-Simulator";
// The shipped data files of an installed program, beside its bin/ folder.
inline constexpr const char* installedDataFolder = "share/zpt-simulator";

DataFolder chooseDataFolder(const DataFolderFacts& facts);

// The choice for the running executable and the user running it.
DataFolder dataFolderOfThisProgram();

// Makes the user's data folder when it is missing and, only then, copies the
// shipped data files into it (every file that is not a program, with its
// sub-folders); a file already there is never replaced, and a file the user
// deleted later stays deleted. Nothing is done for the portable folder. Failures
// are silent, as for the catalogue's folders: later reads and writes report them.
void prepareDataFolder(const DataFolder& folder);

} // namespace zpt
