#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zpt::fuzz {

// A file in memory (/dev/shm) that the readers open by path like any file on
// disk, so an input costs no disk write. One per fuzz program, refilled for
// every input.
class MemoryFile {
public:
    MemoryFile() : path_("/dev/shm/zpt-fuzz-" + std::to_string(::getpid()))
    {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd_ < 0)
            std::abort();
    }
    ~MemoryFile()
    {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& fill(const std::uint8_t* data, std::size_t size)
    {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0)
                std::abort();
            done += static_cast<std::size_t>(n);
        }
        // Cut after writing, so the pages already there are reused.
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
            std::abort();
        return path_;
    }

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace zpt::fuzz
