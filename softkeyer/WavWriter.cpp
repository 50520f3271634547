#include "softkeyer/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <vector>

namespace zpt::softkeyer {
namespace {

void put16(std::ofstream& out, std::uint16_t v)
{
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void put32(std::ofstream& out, std::uint32_t v)
{
    const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                       static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
    out.write(b, 4);
}

} // namespace

WavWriter::WavWriter(const std::string& path, int rate) : out_(path, std::ios::binary | std::ios::trunc), path_(path)
{
    if (!out_)
        throw std::runtime_error("Cannot write the WAV file " + path);
    // A pipe (--wav /dev/stdout | player) cannot be rewound to fill in the sizes:
    // its header says "as long as it goes", as streamed WAV files do.
    std::error_code error;
    seekable_ = std::filesystem::is_regular_file(path, error);
    const std::uint32_t unknown = 0xFFFFFFFFu;
    out_.write("RIFF", 4);
    put32(out_, seekable_ ? 36 : unknown);
    out_.write("WAVEfmt ", 8);
    put32(out_, 16);
    put16(out_, 1);                                 // PCM
    put16(out_, 1);                                 // mono
    put32(out_, static_cast<std::uint32_t>(rate));
    put32(out_, static_cast<std::uint32_t>(rate) * 2);
    put16(out_, 2);
    put16(out_, 16);
    out_.write("data", 4);
    put32(out_, seekable_ ? 0 : unknown);
}

WavWriter::~WavWriter()
{
    try {
        close();
    } catch (const std::exception&) {
        // Nothing more can be done for the file here.
    }
}

void WavWriter::write(const float* samples, std::size_t count)
{
    // The data chunk cannot describe more than 4 GiB; beyond that the file stops.
    const std::size_t room = (std::numeric_limits<std::uint32_t>::max() - 36) / 2 - frames_;
    count = std::min(count, room);
    std::vector<char> bytes(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        const float clipped = std::clamp(samples[i], -1.0f, 1.0f);
        const auto v = static_cast<std::int16_t>(std::lround(clipped * 32767.0f));
        bytes[2 * i] = static_cast<char>(static_cast<std::uint16_t>(v) & 0xff);
        bytes[2 * i + 1] = static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
    }
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    frames_ += static_cast<std::uint32_t>(count);
}

void WavWriter::close()
{
    if (closed_)
        return;
    closed_ = true;
    if (seekable_) {
        out_.seekp(4);
        put32(out_, 36 + frames_ * 2);
        out_.seekp(40);
        put32(out_, frames_ * 2);
    }
    out_.close();
    if (!out_)
        throw std::runtime_error("Cannot complete the WAV file " + path_);
}

} // namespace zpt::softkeyer
