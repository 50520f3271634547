#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace zpt::softkeyer {

// A mono 16-bit PCM WAV file, written as the samples come; the sizes in its
// header are filled in when it is closed, unless it is a pipe.
class WavWriter {
public:
    // Throws std::runtime_error when the file cannot be made.
    WavWriter(const std::string& path, int rate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void write(const float* samples, std::size_t count);
    // Throws std::runtime_error when the file could not be completed.
    void close();

private:
    std::ofstream out_;
    std::string path_;
    std::uint32_t frames_ = 0;
    bool closed_ = false;
    bool seekable_ = true;
};

} // namespace zpt::softkeyer
