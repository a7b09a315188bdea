#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "cfb/cfb_types.h"

// Writer of a compound file ([MS-CFB] "Compound File Binary File Format"),
// major version 4: 4096-byte sectors, 64-byte mini sectors, mini-stream cutoff
// 4096 bytes. The container knows storages, streams and CLSIDs, nothing of
// what they hold.
namespace raze::cfb {

// One compound file being written. Large stream data goes to the file as it
// comes; streams shorter than the cutoff are kept in the mini stream in memory;
// close() appends the mini stream, the directory, the FAT and DIFAT and then
// rewrites the header.
//
// Names are UTF-8, at most 31 UTF-16 code units, without '/', '\', ':' or '!'
// ([MS-CFB] 2.6.1), and limited to ASCII so that the sibling order of 2.6.4,
// which upper-cases names, is the same in every reader. A name that breaks
// these rules, or equals a sibling's name in any case, throws
// InvalidValueError. File-system failures throw IoError.
class CompoundFileWriter {
public:
    // Directory entry number; the root storage is root().
    using EntryId = std::uint32_t;

    // Receives the data of one stream in pieces (see begin_stream).
    class StreamSink {
    public:
        void write(const char* data, std::size_t size);
        void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
        // Appends `size` bytes of the file `source` from `offset`, copied from
        // file to file by the kernel where the system can. IoError when the
        // file cannot be read or ends before the range does.
        void copy_from(const std::filesystem::path& source, std::uint64_t offset,
                       std::uint64_t size);

    private:
        friend class CompoundFileWriter;
        explicit StreamSink(CompoundFileWriter& owner) : owner_(owner) {}
        CompoundFileWriter& owner_;
    };

    // Creates or replaces the file at `path`. `header_clsid` goes into the
    // header's CLSID field.
    CompoundFileWriter(const std::filesystem::path& path, const Clsid& header_clsid);
    // Without close() (an error path) only the file handle is closed; the
    // incomplete file stays where it is.
    ~CompoundFileWriter();
    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

    EntryId root() const { return 0; }
    // Sets the CLSID of a storage or of the root.
    void set_clsid(EntryId storage, const Clsid& clsid);
    EntryId add_storage(EntryId parent, std::string_view name_utf8, const Clsid& clsid = {});
    // A stream with its whole content.
    void add_stream(EntryId parent, std::string_view name_utf8, std::string_view bytes);

    // Opens a stream whose data arrives in pieces through the returned sink
    // and goes straight to the file, so its size is not limited by memory
    // (sizes past 4 GiB included). Until end_stream() no other stream may be
    // added or begun, and the file cannot be closed; storages may be added.
    StreamSink& begin_stream(EntryId parent, std::string_view name_utf8);
    void end_stream();

    // Completes the file. Nothing may be added afterwards.
    void close();

private:
    struct State;
    void write_open_stream(const char* data, std::size_t size);
    void copy_into_open_stream(const std::filesystem::path& source, std::uint64_t offset,
                               std::uint64_t size);

    std::unique_ptr<State> state_;
    StreamSink sink_{*this};
};

}  // namespace raze::cfb
