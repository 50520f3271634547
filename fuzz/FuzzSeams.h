#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/Prompts.h"
#include "core/Random.h"

namespace zpt::fuzz {

// A broken promise ends the run; the line named shows which one.
inline void require(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (!condition) {
        std::fprintf(stderr, "requirement failed at %s:%d\n", file, line);
        std::abort();
    }
}

// Messages are only kept: a fuzz run has nobody to answer them.
class KeptPrompts final : public Prompts {
public:
    void message(const std::string& text) override { said.push_back(text); }
    void notice(const std::string&, const std::string& text, NoticeIcon) override { said.push_back(text); }
    bool question(const std::string&, const std::string& text, NoticeIcon) override
    {
        said.push_back(text);
        return false;
    }
    void error(const std::string& text) override { said.push_back(text); }

    std::vector<std::string> said;
};

// Draws from a generator seeded by the input, so a finding replays exactly.
class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}
    int uniform(int lo, int hi) override
    {
        require(lo <= hi);
        return std::uniform_int_distribution<int>(lo, hi)(engine_);
    }

private:
    std::mt19937 engine_;
};

// A program folder in memory (/dev/shm), so writing the program's files costs no
// disk; removed when the fuzz program ends.
class MemoryFolder {
public:
    MemoryFolder() : path_("/dev/shm/zpt-fuzz-folder-" + std::to_string(::getpid()))
    {
        std::filesystem::create_directories(path_);
    }
    ~MemoryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace zpt::fuzz
