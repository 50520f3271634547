#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace zpt {

// A file that could not be read or written. The window boundary shows it to the
// user and the action that caused it stops.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);

// True when both paths name the same file however they are written: the same
// file on disk (links and hard links included) when both exist, else the same
// path once "..", "." and links of the existing part are resolved.
bool sameFile(const std::string& a, const std::string& b);

// The lines of a text file, whether they end in CR LF or LF; the last line may
// lack its line end. Throws FileError when the file cannot be read.
std::vector<std::string> readLines(const std::string& path);

// The whole file as bytes. Throws FileError when it cannot be read.
std::string readWholeFile(const std::string& path);

// Replaces a file with the given bytes: written to a temporary file in the same
// folder, flushed to disk, then renamed over the old one, so the file is always
// either wholly old or wholly new. Throws FileError (the old file untouched).
void replaceFile(const std::string& path, const std::string& content);

// The ending of the temporary file a replace writes before its rename; a
// writer killed part way leaves such a file behind.
inline constexpr const char* temporaryFileMark = ".zpt-tmp-";

// Removes, from this one folder (not below it), the temporary files a replace
// left behind: regular files named "<name>.zpt-tmp-" and six letters or digits,
// last written before `before`. A file being written now is newer and stays.
// Returns the paths removed; a file that cannot be removed is left as it is.
std::vector<std::string> removeLeftoverTemporaryFiles(const std::string& folder,
                                                      std::chrono::system_clock::time_point before);

// Replaces a file with the lines, each ending in CR LF.
void writeLines(const std::string& path, const std::vector<std::string>& lines);

} // namespace zpt
