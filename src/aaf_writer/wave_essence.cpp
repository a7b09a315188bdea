/*
 * Finds the sample data of a PCM WAVE file by walking its RIFF chunks, without reading the
 * samples. The walk keeps an absolute position, takes the layout from the "fmt " chunk and returns
 * at the first "data" chunk, so the format has to come first. Each failure is thrown as an IoError
 * naming the path.
 */
#include "aaf_writer/wave_essence.h"

#include <array>
#include <fstream>
#include <string>

#include "errors/errors.h"

namespace raze::aaf_writer {

namespace {

std::uint32_t le32(const char* p)
{
    // Each byte goes through unsigned char, since a plain char of 0x80 or more could be negative
    // and spread its sign over the higher bits. The bytes 80 BB 00 00 give 48000.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24;
}

std::uint16_t le16(const char* p)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                      static_cast<unsigned char>(p[1]) << 8);
}

// WAVE_FORMAT_PCM (RIFF, Microsoft Multimedia Programming Interface).
constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

}  // namespace

WaveEssence read_wave_essence(const std::filesystem::path& path)
{
    const std::string where = "The silent master " + path.string();
    std::error_code error;
    const auto file_size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in) throw IoError(where + " cannot be read.");

    std::array<char, 12> riff{};
    if (!in.read(riff.data(), riff.size()) || std::string(riff.data(), 4) != "RIFF" ||
        std::string(riff.data() + 8, 4) != "WAVE") {
        throw IoError(where + " is not a WAVE file.");
    }
    WaveEssence essence;
    bool have_format = false;
    std::uint64_t at = riff.size();
    for (;;) {
        std::array<char, 8> chunk{};
        // A failed read here also ends the walk when the last seek went past the end of the file.
        if (!in.read(chunk.data(), chunk.size())) {
            throw IoError(where + " has no sample data.");
        }
        const std::string id(chunk.data(), 4);
        const std::uint64_t size = le32(chunk.data() + 4);
        at += chunk.size();
        if (id == "fmt ") {
            std::array<char, 16> format{};
            // Longer format chunks are accepted, but only their first 16 bytes are read; the seek
            // at the loop's end skips the rest.
            if (size < format.size() || !in.read(format.data(), format.size())) {
                throw IoError(where + " has a damaged format chunk.");
            }
            if (le16(format.data()) != WAVE_FORMAT_PCM) throw IoError(where + " is not PCM.");
            essence.channels = le16(format.data() + 2);
            essence.sample_rate = le32(format.data() + 4);
            essence.block_align = le16(format.data() + 12);
            essence.bits_per_sample = le16(format.data() + 14);
            have_format = true;
        } else if (id == "data") {
            if (!have_format || essence.block_align == 0) {
                throw IoError(where + " has no usable format chunk.");
            }
            // With a 16-byte format chunk directly followed by the data chunk, at is 12 + 8 + 16 +
            // 8 = 44 here.
            if (at + size > file_size) throw IoError(where + " is truncated.");
            essence.data_offset = at;
            essence.data_size = size;
            essence.frames = size / essence.block_align;
            return essence;
        }
        // Chunks are padded to an even size.
        at += size + (size & 1);
        in.seekg(static_cast<std::streamoff>(at));
    }
}

}  // namespace raze::aaf_writer
