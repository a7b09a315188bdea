#include "wave/wave_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "errors/errors.h"

namespace raze::wave {
namespace {

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
constexpr std::uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;
// KSDATAFORMAT_SUBTYPE_PCM as stored in WAVEFORMATEXTENSIBLE's SubFormat.
constexpr std::array<unsigned char, 16> SUBTYPE_PCM{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                    0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint32_t le(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

class ChunkFile {
public:
    explicit ChunkFile(const std::filesystem::path& path) : path_(path), in_(path, std::ios::binary)
    {
        std::error_code error;
        size_ = std::filesystem::file_size(path, error);
        if (!in_ || error) {
            throw IoError("Could not open the WAVE file " + path.string() + ".");
        }
    }

    std::uint64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }

    // Reads `count` bytes at `offset`; a file that ends before them is truncated.
    template <std::size_t N>
    std::array<unsigned char, N> read(std::uint64_t offset, std::size_t count = N)
    {
        std::array<unsigned char, N> bytes{};
        if (offset + count > size_) {
            truncated();
        }
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
        if (!in_) {
            throw IoError("Could not read the WAVE file " + path_.string() + ".");
        }
        return bytes;
    }

    [[noreturn]] void truncated() const
    {
        throw IoError("The WAVE file " + path_.string() + " is truncated.");
    }

    [[noreturn]] void damaged(const std::string& what) const
    {
        throw IoError("The WAVE file " + path_.string() + " is damaged: " + what + ".");
    }

private:
    std::filesystem::path path_;
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

void read_format(ChunkFile& file, std::uint64_t offset, std::uint32_t size, WaveInfo& info)
{
    if (size < 16) {
        file.damaged("its \"fmt \" chunk is too short");
    }
    const auto fmt = file.read<40>(offset, std::min<std::size_t>(size, 40));
    const auto tag = static_cast<std::uint16_t>(le(&fmt[0], 2));
    const bool extensible_pcm = tag == WAVE_FORMAT_EXTENSIBLE && size >= 40 &&
                                std::equal(SUBTYPE_PCM.begin(), SUBTYPE_PCM.end(), &fmt[24]);
    if (tag != WAVE_FORMAT_PCM && !extensible_pcm) {
        throw IoError("The WAVE file " + file.path().string() + " holds audio in format " +
                      std::to_string(tag) + ", not uncompressed PCM.");
    }
    info.channels = static_cast<int>(le(&fmt[2], 2));
    info.sample_rate = static_cast<int>(std::min<std::uint32_t>(le(&fmt[4], 4), INT32_MAX));
    info.block_align = static_cast<int>(le(&fmt[12], 2));
    info.bits_per_sample = static_cast<int>(le(&fmt[14], 2));
    if (info.channels == 0 || info.sample_rate == 0 || info.block_align == 0 ||
        info.bits_per_sample == 0) {
        file.damaged("its format has a zero channel count, rate, block size or sample size");
    }
}

}  // namespace

WaveInfo read_wave_info(const std::filesystem::path& path)
{
    ChunkFile file(path);
    const auto riff = file.read<12>(0);
    if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        throw IoError(path.string() + " is not a RIFF WAVE file.");
    }
    WaveInfo info;
    bool have_format = false;
    std::optional<std::uint64_t> data_chunk;
    // Chunks follow each other up to the end of the file. The RIFF size is not
    // trusted to bound them: writers that stream leave it wrong.
    std::uint64_t offset = 12;
    while (!(have_format && data_chunk) && offset < file.size()) {
        const auto header = file.read<8>(offset);
        const std::uint32_t size = le(&header[4], 4);
        const std::uint64_t body = offset + 8;
        if (std::memcmp(header.data(), "fmt ", 4) == 0 && !have_format) {
            read_format(file, body, size, info);
            have_format = true;
        } else if (std::memcmp(header.data(), "data", 4) == 0 && !data_chunk) {
            if (body + size > file.size()) {
                file.truncated();
            }
            info.data_offset = body;
            info.data_size = size;
            data_chunk = body;
        }
        offset = body + size + (size & 1);  // RIFF pads odd-sized chunks to even length
    }
    if (!have_format) {
        file.damaged("it has no \"fmt \" chunk");
    }
    if (!data_chunk) {
        file.damaged("it has no \"data\" chunk");
    }
    info.frame_count =
        static_cast<std::int64_t>(info.data_size / static_cast<std::uint64_t>(info.block_align));
    return info;
}

}  // namespace raze::wave
