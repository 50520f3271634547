#pragma once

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

// The lines of a text file, whether they end in CR LF or LF; the last line may
// lack its line end. Throws FileError when the file cannot be read.
std::vector<std::string> readLines(const std::string& path);

// The whole file as bytes. Throws FileError when it cannot be read.
std::string readWholeFile(const std::string& path);

// Replaces a file with the given bytes: written to a temporary file in the same
// folder, flushed to disk, then renamed over the old one, so the file is always
// either wholly old or wholly new. Throws FileError (the old file untouched).
void replaceFile(const std::string& path, const std::string& content);

// Replaces a file with the lines, each ending in CR LF.
void writeLines(const std::string& path, const std::vector<std::string>& lines);

} // namespace zpt
