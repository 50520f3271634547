/*
 * Reads and replaces files with POSIX calls and reports each failure as a FileError carrying the
 * system's reason. Reading goes through readWholeFile, which readLines splits into lines; writing
 * goes through replaceFile, which writeLines feeds with CR LF lines. replaceFile writes beside the
 * target under a name ending in temporaryFileMark and six random letters, and
 * removeLeftoverTemporaryFiles recognises exactly that name shape, so the two must stay in step.
 * The existence and same-file tests are independent stat checks.
 */
#include "core/TextFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zpt {
namespace {

std::string reason(int err) { return std::strerror(err); }

// The folder whose entry the rename changes: "log.txt" gives ".", "/log.txt" gives "/",
// "dir/log.txt" gives "dir".
std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes all bytes, going on after short writes and interruptions.
bool writeAll(int fd, const std::string& content)
{
    std::size_t done = 0;
    while (done < content.size()) {
        // A short write returns fewer bytes than asked, so the loop goes on from `done` until
        // every byte is out.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Closes the descriptor on every way out of a reader.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() { ::close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

} // namespace

bool fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sameFile(const std::string& a, const std::string& b)
{
    // An empty path never matches, not even another empty path.
    if (a.empty() || b.empty())
        return false;
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Reached when either path does not exist: the paths are compared as text after resolution,
    // and any error in resolving either one makes the answer false.
    std::error_code ea;
    std::error_code eb;
    const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
    const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
    return !ea && !eb && ca == cb;
}

std::string readWholeFile(const std::string& path)
{
    // Opened without waiting, so a pipe nobody writes to cannot hang the program;
    // only a regular file is read, so a device cannot feed it without end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FileError("Cannot open \"" + path + "\": " + reason(errno) + ".");
    const OpenFile file(fd);
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        throw FileError("Cannot read \"" + path + "\": " + reason(errno) + ".");
    if (S_ISDIR(st.st_mode))
        throw FileError("Cannot read \"" + path + "\": it is a folder.");
    if (!S_ISREG(st.st_mode))
        throw FileError("Cannot read \"" + path + "\": it is not a regular file.");
    std::string content;
    // The size is only a hint for the buffer; reading goes on until read() returns 0, so a file
    // that grows meanwhile is still read whole.
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    // Read in 64 KiB pieces; EINTR is retried, and any other error throws.
    for (;;) {
        const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
        if (n == 0)
            return content;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError("Cannot read \"" + path + "\": " + reason(errno) + ".");
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

std::vector<std::string> readLines(const std::string& path)
{
    const std::string content = readWholeFile(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The loop ends once start reaches the end, so a final line end adds no empty line: "a\r\nb\n"
    // gives "a" and "b", "a\n\nb" gives "a", "" and "b", and an empty file gives no lines.
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = content.size();
        std::size_t stop = end;
        // Only one CR just before the LF is dropped; a CR elsewhere stays in the line.
        if (stop > start && content[stop - 1] == '\r')
            --stop;
        lines.emplace_back(content, start, stop - start);
        start = last ? content.size() : end + 1;
    }
    return lines;
}

void replaceFile(const std::string& path, const std::string& content)
{
    const std::string folder = folderOf(path);
    // The temporary file sits in the target's own folder, because rename replaces atomically only
    // within one file system.
    std::string temp = path + temporaryFileMark + "XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw FileError("Cannot write \"" + path + "\": " + reason(errno) + ".");
    // umask can only be read by setting it, so it is set and restored at once; the file then gets
    // the permissions a newly created file would get, rather than mkstemp's owner-only ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    // Kept before close(), which may overwrite errno.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        throw FileError("Cannot write \"" + path + "\": " + reason(written ? errno : writeErrno) + ".");
    }
    // Until this rename the old file is untouched; on any failure up to here the temporary file is
    // removed.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw FileError("Cannot write \"" + path + "\": " + reason(err) + ".");
    }
    // Make the rename itself durable; a folder that cannot be synced is no failure.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

namespace {

bool isLeftoverName(const std::string& name)
{
    const std::string mark = temporaryFileMark;
    constexpr std::size_t randomPart = 6;
    // At least one letter of the name must come before the mark: "log.txt.zpt-tmp-a1B2c3" matches,
    // while ".zpt-tmp-a1B2c3" alone does not.
    if (name.size() <= mark.size() + randomPart)
        return false;
    const std::size_t markAt = name.size() - randomPart - mark.size();
    if (name.compare(markAt, mark.size(), mark) != 0)
        return false;
    for (std::size_t i = name.size() - randomPart; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c))
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> removeLeftoverTemporaryFiles(const std::string& folder,
                                                      std::chrono::system_clock::time_point before)
{
    std::vector<std::string> removed;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return removed;
    // The cutoff and each file's last-write time are both taken as nanoseconds, so the two compare
    // directly.
    const auto limit = std::chrono::duration_cast<std::chrono::nanoseconds>(before.time_since_epoch()).count();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isLeftoverName(name))
            continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        // lstat() does not follow links, so a link with a matching name is skipped rather than
        // followed; "." and ".." already fail the name test.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const long long written = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
        // A file written at or after `before` may belong to a replace still under way, so it
        // stays.
        if (written >= limit)
            continue;
        if (::unlink(path.c_str()) == 0)
            removed.push_back(path);
    }
    ::closedir(dir);
    return removed;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string content;
    // Every line, the last one too, ends in CR LF; an empty list writes an empty file.
    for (const auto& line : lines) {
        content += line;
        content += "\r\n";
    }
    replaceFile(path, content);
}

} // namespace zpt
