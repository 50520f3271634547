#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zpt::test {

// A disk that fills up after `bytes`: a file-size limit makes every write past it
// fail with EFBIG (SIGXFSZ ignored, so the failure comes back as an error, as on a
// full disk). Works for root too. The old limit and handler come back at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_ {};
    void (*oldHandler_)(int) = nullptr;
};

// A folder the program may no longer write into. Root ignores the permission, so
// tests using it skip as root.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) { ::chmod(path_.c_str(), 0500); }
    ~ReadOnlyFolder() { ::chmod(path_.c_str(), 0700); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    static bool honoured() { return ::geteuid() != 0; }

private:
    std::string path_;
};

inline std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every byte value, NULs and lone CRs included, in a random order.
inline std::string binaryBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Printable junk with the line ends mixed up: LF, CR LF, lone CR, "=" runs.
inline std::string garbageText(std::size_t size, std::uint32_t seed)
{
    static constexpr char alphabet[] = "ABCxyz019 ,;/\\\"'\t==\r\n\n\r\n@<>#%";
    std::mt19937 random(seed);
    std::string text(size, ' ');
    for (auto& c : text)
        c = alphabet[random() % (sizeof alphabet - 1)];
    return text;
}

// A file of `size` bytes made of the block repeated, written in pieces so the
// test never holds it whole.
inline void writeRepeated(const std::string& path, const std::string& block, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string chunk;
    while (chunk.size() < (1u << 20))
        chunk += block;
    std::size_t done = 0;
    while (done < size) {
        const std::size_t n = std::min(chunk.size(), size - done);
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        done += n;
    }
}

// Runs `write` over and over in a child process and kills the child with SIGKILL
// at a random moment, `rounds` times; after each kill `check` sees the file. The
// child reports each finished write through a pipe, so the kill falls anywhere
// in the first few writes, the temporary file and the rename included.
inline void killWriterAtRandom(int rounds, std::uint32_t seed, const std::function<void(int)>& write,
                               const std::function<void()>& check)
{
    std::mt19937 random(seed);
    for (int round = 0; round < rounds; ++round) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            throw std::runtime_error("no pipe");
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            try {
                for (int i = 0;; ++i) {
                    write(i);
                    const char done = 'w';
                    if (::write(pipeFds[1], &done, 1) != 1)
                        ::_exit(2);
                }
            } catch (...) {
                ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        const int writesFirst = static_cast<int>(random() % 3);
        for (int i = 0; i < writesFirst; ++i) {
            char done;
            if (::read(pipeFds[0], &done, 1) != 1)
                break;
        }
        // A random stretch into the next write; spinning, not sleeping, so the
        // child keeps the processor while it writes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 3000);
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        check();
    }
}

} // namespace zpt::test
