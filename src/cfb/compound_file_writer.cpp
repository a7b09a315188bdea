// The writer and its State in one file of about 500 lines: State is the
// writer's whole bookkeeping (sectors placed, FAT, mini stream, directory) and
// every member below works on it, so splitting the file would only expose it.

#include "cfb/compound_file_writer.h"

#include <cerrno>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cfb/cfb_format.h"
#include "errors/errors.h"
#include "platform_utils/file_copy.h"

namespace raze::cfb {
namespace {

void append_le32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

// Rounds up, with 0 giving 0 and 4097 bytes giving 2 sectors of 4096. The unit is up to the
// caller: table and directory code also pass counts of entries with entries per sector.
std::uint64_t whole_sectors(std::uint64_t bytes, std::uint64_t sector_size)
{
    return (bytes + sector_size - 1) / sector_size;
}

// A FAT-like table (FAT, mini FAT, DIFAT) filled up to whole sectors with
// FREESECT, since a zero entry would point to sector 0.
std::string table_sectors(const std::vector<std::uint32_t>& entries)
{
    std::string bytes;
    bytes.reserve(whole_sectors(entries.size(), FAT_ENTRIES_PER_SECTOR) * SECTOR_SIZE);
    for (std::uint32_t entry : entries) {
        append_le32(bytes, entry);
    }
    // Four 0xFF bytes read as FREESECT, so filling by bytes gives whole free entries: 3 entries
    // take 12 bytes and grow to 4096.
    bytes.resize(whole_sectors(bytes.size(), SECTOR_SIZE) * SECTOR_SIZE, '\xFF');
    return bytes;
}

}  // namespace

// Regular sectors go to the file as they come, and `fat` gains their entries once a run is
// complete, so the next sector number is fat.size(). Short streams and the directory stay in
// memory until close() writes them. An entry's index in `entries` is its EntryId and also its
// number in the stored directory, so entries are not removed or reordered. Entry 0 is the root.
struct CompoundFileWriter::State {
    // The sibling order of [MS-CFB] 2.6.4, which also finds names equal
    // without case.
    struct NameOrder {
        using is_transparent = void;
        // The transparent tag lets `children` be searched with a string_view, without building a
        // string first.
        bool operator()(std::string_view a, std::string_view b) const
        {
            return compare_names(a, b) < 0;
        }
    };
    // `children` iterates in compare_names order, which is the order link_siblings requires. The
    // sibling and child links in `fields` stay unset here and are worked out on a copy when the
    // directory is written.
    struct Entry {
        DirectoryEntry fields;
        std::map<std::string, EntryId, NameOrder> children;
    };

    std::filesystem::path path;
    std::ofstream file;
    Clsid header_clsid{};
    std::vector<Entry> entries;
    // One entry per sector written so far; sector N starts at byte (N + 1) *
    // 4096, after the header sector.
    std::vector<std::uint32_t> fat;
    // Its length stays equal to mini_fat.size() * 64, so the next mini sector number is also the
    // next free position.
    std::string mini_stream;  // whole mini sectors
    std::vector<std::uint32_t> mini_fat;
    bool closed = false;

    // The stream being written through the sink. Its first bytes wait in
    // `pending` until they reach the cutoff: a shorter stream belongs in the
    // mini stream.
    std::optional<EntryId> open_stream;
    std::string pending;
    // Once true, `pending` is empty and further bytes go straight to the file.
    bool spilled = false;
    // Counts the stream's bytes wherever they are, waiting in `pending` or already in the file.
    std::uint64_t open_size = 0;

    [[noreturn]] void fail_write() const
    {
        // Saved first, because building the message may itself change errno.
        const int error = errno;
        std::string message = "Could not write the file " + path.string();
        if (error != 0) {
            message += ": " + std::generic_category().message(error);
        }
        throw IoError(message + ".");
    }

    void write_bytes(const char* data, std::size_t size)
    {
        // Cleared so that a failure without an error code is not reported with a stale one from an
        // earlier call.
        errno = 0;
        file.write(data, static_cast<std::streamsize>(size));
        if (!file) {
            fail_write();
        }
    }

    // Zero bytes up to the next sector boundary after `size` bytes of a run.
    void pad_sector(std::uint64_t size)
    {
        static const std::string zeros(SECTOR_SIZE, '\0');
        // A run of 5000 bytes has a tail of 904 and gets 3192 zeros. A run that ends on a boundary
        // gets none.
        const std::uint64_t tail = size % SECTOR_SIZE;
        if (tail != 0) {
            write_bytes(zeros.data(), SECTOR_SIZE - tail);
        }
    }

    // Chains `count` sectors just written at the end of the file; returns the
    // first, or ENDOFCHAIN for none.
    std::uint32_t chain_sectors(std::uint64_t count)
    {
        if (count == 0) {
            return ENDOFCHAIN;
        }
        // Checked in 64 bits before sector numbers are narrowed to 32, so a number cannot run into
        // the special values.
        if (fat.size() + count > std::uint64_t{MAXREGSECT} + 1) {
            throw_too_large();
        }
        const auto first = static_cast<std::uint32_t>(fat.size());
        // Each entry names the sector after it. With 5 sectors placed and a count of 3, the new
        // entries are 6, 7 and ENDOFCHAIN, and the result is 5.
        for (std::uint64_t i = 1; i < count; ++i) {
            fat.push_back(static_cast<std::uint32_t>(first + i));
        }
        fat.push_back(ENDOFCHAIN);
        return first;
    }

    // Writes `bytes` as a run of whole sectors; returns the first sector.
    std::uint32_t write_run(std::string_view bytes)
    {
        // The number returned matches the file position only if earlier sectors have been chained,
        // so no spilled stream may be open here. Empty input writes nothing and gives ENDOFCHAIN.
        write_bytes(bytes.data(), bytes.size());
        pad_sector(bytes.size());
        return chain_sectors(whole_sectors(bytes.size(), SECTOR_SIZE));
    }

    // Appends a short stream to the mini stream; returns its first mini sector.
    std::uint32_t add_mini(std::string_view bytes)
    {
        const auto sectors = whole_sectors(bytes.size(), MINI_SECTOR_SIZE);
        if (sectors == 0) {
            return ENDOFCHAIN;
        }
        const auto first = static_cast<std::uint32_t>(mini_fat.size());
        // Links work as in chain_sectors, but count mini sectors: 100 bytes take two.
        for (std::uint64_t i = 1; i < sectors; ++i) {
            mini_fat.push_back(static_cast<std::uint32_t>(first + i));
        }
        mini_fat.push_back(ENDOFCHAIN);
        mini_stream.append(bytes);
        // Sizing by the table pads the last mini sector. The 100 bytes grow to 128, and the next
        // stream starts on a boundary.
        mini_stream.resize(mini_fat.size() * MINI_SECTOR_SIZE, '\0');
        return first;
    }

    // Sets size and location together from the complete content. A stream of 4095 bytes goes to
    // the mini stream and one of 4096 to regular sectors. An empty one keeps size 0 and
    // ENDOFCHAIN.
    void place_stream(EntryId id, std::string_view bytes)
    {
        DirectoryEntry& fields = entries[id].fields;
        fields.stream_size = bytes.size();
        fields.starting_sector_location =
            bytes.size() < MINI_STREAM_CUTOFF ? add_mini(bytes) : write_run(bytes);
    }

    void check_open_stream() const
    {
        if (!open_stream) {
            throw InvalidValueError("No compound-file stream is open for writing.");
        }
    }

    // The open stream is long enough for regular sectors: its run starts at
    // the current end of the file, and no other sector is written until it
    // ends.
    void spill()
    {
        // `pending` holds the only copy of these bytes, so it is emptied after the write has
        // succeeded.
        write_bytes(pending.data(), pending.size());
        pending = std::string();
        spilled = true;
    }

    void check_writable(const char* action) const
    {
        if (closed) {
            throw InvalidValueError(std::string("Cannot ") + action +
                                    ": the compound file is already closed.");
        }
    }

    // Guards operations that place sectors: between spill and end_stream the open stream's sectors
    // are in the file but not yet in `fat`, so another run would take their numbers.
    void check_no_open_stream(const char* action) const
    {
        check_writable(action);
        if (open_stream) {
            throw InvalidValueError(std::string("Cannot ") + action +
                                    " while a compound-file stream is still open.");
        }
    }

    void check_storage(EntryId id) const
    {
        // The root passes as a storage, since entries are the root, storages or streams.
        if (id >= entries.size() || entries[id].fields.object_type == ObjectType::stream) {
            throw InvalidValueError("Compound-file entry " + std::to_string(id) +
                                    " is not a storage.");
        }
    }

    EntryId add_entry(EntryId parent, std::string_view name, ObjectType type, const Clsid& clsid)
    {
        // The checks come before any change, so a refused name or parent leaves the directory as
        // it was.
        check_storage(parent);
        check_name(name);
        if (entries[parent].children.contains(name)) {
            throw InvalidValueError("The compound-file storage \"" + entries[parent].fields.name +
                                    "\" already holds an entry named \"" + std::string(name) +
                                    "\" (names are compared without case).");
        }
        const auto id = static_cast<EntryId>(entries.size());
        Entry entry;
        entry.fields.name = std::string(name);
        entry.fields.object_type = type;
        entry.fields.clsid = clsid;
        // A stream starts out as a valid empty one and gets its real location when its content is
        // placed.
        entry.fields.starting_sector_location = type == ObjectType::stream ? ENDOFCHAIN : 0;
        entries.push_back(std::move(entry));
        // The parent is looked up again because push_back may move the entries, which would leave
        // an earlier reference dangling.
        entries[parent].children.emplace(name, id);
        return id;
    }

    std::string directory_sectors()
    {
        std::vector<DirectoryEntry> directory;
        directory.reserve(entries.size());
        for (const Entry& entry : entries) {
            directory.push_back(entry.fields);
        }
        // The children of one storage form one tree. link_siblings sets the links among them, and
        // the storage itself records the top entry. Storages without children keep NOSTREAM.
        for (std::size_t id = 0; id < entries.size(); ++id) {
            std::vector<std::uint32_t> siblings;
            siblings.reserve(entries[id].children.size());
            for (const auto& child : entries[id].children) {
                siblings.push_back(child.second);
            }
            if (!siblings.empty()) {
                directory[id].child_id = link_siblings(directory, siblings);
            }
        }
        std::string bytes;
        const auto per_sector = SECTOR_SIZE / DIRECTORY_ENTRY_SIZE;
        // Unused entries fill the last sector ([MS-CFB] 2.6.1: all zero but
        // for the three NOSTREAM links, which DirectoryEntry defaults to).
        directory.resize(whole_sectors(directory.size(), per_sector) * per_sector);
        for (const DirectoryEntry& entry : directory) {
            const auto encoded = encode_directory_entry(entry);
            bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
        }
        return bytes;
    }

    // The fields must add up to 512 bytes: 76 before the DIFAT array and 109 entries of 4 bytes in
    // it. Their order is the disk layout, so none can be moved or left out.
    std::string header(std::uint32_t directory_sector_count, std::uint32_t first_directory_sector,
                       std::uint32_t first_mini_fat_sector, std::uint32_t mini_fat_sector_count,
                       std::uint32_t first_difat_sector, const FatPlan& plan,
                       std::uint32_t first_fat_sector) const
    {
        std::string out;
        out.reserve(HEADER_SIZE);
        out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        // [MS-CFB] wants a zero Header CLSID, but AAF stores its file
        // signature here and AAF readers check it.
        out.append(reinterpret_cast<const char*>(header_clsid.data()), header_clsid.size());
        const auto put16 = [&out](std::uint16_t value) {
            out.push_back(static_cast<char>(value & 0xFF));
            out.push_back(static_cast<char>(value >> 8));
        };
        put16(0x003E);  // Minor Version
        put16(0x0004);  // Major Version
        put16(0xFFFE);  // Byte Order: little-endian
        put16(12);      // Sector Shift: 4096
        put16(6);       // Mini Sector Shift: 64
        out.append(6, '\0');
        append_le32(out, directory_sector_count);
        append_le32(out, plan.fat_sectors);
        append_le32(out, first_directory_sector);
        append_le32(out, 0);  // Transaction Signature Number
        append_le32(out, MINI_STREAM_CUTOFF);
        append_le32(out, first_mini_fat_sector);
        append_le32(out, mini_fat_sector_count);
        append_le32(out, first_difat_sector);
        append_le32(out, plan.difat_sectors);
        for (std::uint32_t i = 0; i < HEADER_DIFAT_ENTRIES; ++i) {
            // FAT sectors lie next to each other, so their numbers follow from the first. Those
            // beyond 109 are listed in the DIFAT sectors.
            append_le32(out, i < plan.fat_sectors ? first_fat_sector + i : FREESECT);
        }
        return out;
    }

    // The order follows from what each part refers to. The root entry needs the mini stream's
    // location before the directory is encoded. The FAT has to describe the sectors of everything
    // before it, so it is built after them. The header points to all of these and goes last, over
    // the zeros at the start of the file.
    void close()
    {
        DirectoryEntry& root = entries[0].fields;
        // The root entry's size and location describe the mini stream, in which short streams have
        // their mini sectors.
        root.stream_size = mini_stream.size();
        root.starting_sector_location = write_run(mini_stream);

        const std::string mini_fat_bytes =
            mini_fat.empty() ? std::string() : table_sectors(mini_fat);
        const std::uint32_t first_mini_fat_sector = write_run(mini_fat_bytes);
        const auto mini_fat_sector_count =
            static_cast<std::uint32_t>(mini_fat_bytes.size() / SECTOR_SIZE);

        const std::string directory = directory_sectors();
        const std::uint32_t first_directory_sector = write_run(directory);
        const auto directory_sector_count =
            static_cast<std::uint32_t>(directory.size() / SECTOR_SIZE);

        // The FAT sectors, then the DIFAT sectors, close the file; the FAT
        // marks both kinds.
        const FatPlan plan = plan_fat(fat.size());
        // Taken before the inserts below, while the table size is still the number of the next
        // sector.
        const auto first_fat_sector = static_cast<std::uint32_t>(fat.size());
        const std::uint32_t first_difat_sector = first_fat_sector + plan.fat_sectors;
        fat.insert(fat.end(), plan.fat_sectors, FATSECT);
        fat.insert(fat.end(), plan.difat_sectors, DIFSECT);
        // Built once the table also covers itself and the DIFAT, which is what plan_fat counted.
        // The result is whole sectors and needs no padding.
        const std::string fat_bytes = table_sectors(fat);
        write_bytes(fat_bytes.data(), fat_bytes.size());

        std::vector<std::uint32_t> difat;
        for (std::uint32_t d = 0; d < plan.difat_sectors; ++d) {
            for (std::uint32_t i = 0; i < DIFAT_ENTRIES_PER_SECTOR; ++i) {
                // The first DIFAT sector continues at FAT sector index 109, the second at 109 +
                // 1023 = 1132.
                const std::uint64_t fat_index =
                    HEADER_DIFAT_ENTRIES + std::uint64_t{d} * DIFAT_ENTRIES_PER_SECTOR + i;
                difat.push_back(fat_index < plan.fat_sectors
                                    ? first_fat_sector + static_cast<std::uint32_t>(fat_index)
                                    : FREESECT);
            }
            // The link is the 1024th entry and completes the sector, so table_sectors adds no
            // filler between DIFAT sectors.
            difat.push_back(d + 1 < plan.difat_sectors ? first_difat_sector + d + 1 : ENDOFCHAIN);
        }
        if (!difat.empty()) {
            const std::string difat_bytes = table_sectors(difat);
            write_bytes(difat_bytes.data(), difat_bytes.size());
        }

        const std::string head =
            header(directory_sector_count, first_directory_sector, first_mini_fat_sector,
                   mini_fat_sector_count, plan.difat_sectors == 0 ? ENDOFCHAIN : first_difat_sector,
                   plan, first_fat_sector);
        errno = 0;
        file.seekp(0);
        if (!file) {
            fail_write();
        }
        write_bytes(head.data(), head.size());
        errno = 0;
        // Closing flushes what is still buffered, so a failure such as a full disk may show up
        // only here.
        file.close();
        if (!file) {
            fail_write();
        }
    }
};

CompoundFileWriter::CompoundFileWriter(const std::filesystem::path& path, const Clsid& header_clsid)
    : state_(std::make_unique<State>())
{
    state_->path = path;
    state_->header_clsid = header_clsid;
    errno = 0;
    // An existing file at this path is emptied.
    state_->file.open(path, std::ios::binary | std::ios::trunc | std::ios::out);
    if (!state_->file) {
        const int error = errno;
        throw IoError("Could not create the file " + path.string() +
                      (error != 0 ? ": " + std::generic_category().message(error) : "") + ".");
    }
    // Must be the first entry added, since close() takes entry 0 as the root.
    State::Entry root;
    root.fields.name = "Root Entry";
    root.fields.object_type = ObjectType::root_storage;
    root.fields.color_flag = ColorFlag::black;
    state_->entries.push_back(std::move(root));
    // The header sector: the 512-byte header, rewritten by close(), and zeros.
    const std::string header_sector(SECTOR_SIZE, '\0');
    // Reserves the first 4096 bytes, so that sector 0 starts right after them.
    state_->write_bytes(header_sector.data(), header_sector.size());
}

// Does not finish the file: without close() the header sector stays zero. It is defined here
// because deleting State needs the complete type.
CompoundFileWriter::~CompoundFileWriter() = default;

void CompoundFileWriter::set_clsid(EntryId storage, const Clsid& clsid)
{
    state_->check_writable("set a CLSID");
    state_->check_storage(storage);
    state_->entries[storage].fields.clsid = clsid;
}

CompoundFileWriter::EntryId
CompoundFileWriter::add_storage(EntryId parent, std::string_view name_utf8, const Clsid& clsid)
{
    // Adding a storage touches memory only, so it is allowed while a stream is open, unlike adding
    // a stream.
    state_->check_writable("add a storage");
    return state_->add_entry(parent, name_utf8, ObjectType::storage, clsid);
}

void CompoundFileWriter::add_stream(EntryId parent, std::string_view name_utf8,
                                    std::string_view bytes)
{
    state_->check_no_open_stream("add a stream");
    const EntryId id = state_->add_entry(parent, name_utf8, ObjectType::stream, Clsid{});
    state_->place_stream(id, bytes);
}

CompoundFileWriter::StreamSink& CompoundFileWriter::begin_stream(EntryId parent,
                                                                 std::string_view name_utf8)
{
    state_->check_no_open_stream("begin a stream");
    // The entry exists from here on. Its size and location are filled in by end_stream().
    state_->open_stream = state_->add_entry(parent, name_utf8, ObjectType::stream, Clsid{});
    state_->pending.clear();
    state_->spilled = false;
    state_->open_size = 0;
    // The same sink serves every stream and writes to whichever is open, so a reference kept from
    // an earlier stream writes into the current one.
    return sink_;
}

void CompoundFileWriter::StreamSink::write(const char* data, std::size_t size)
{
    owner_.write_open_stream(data, size);
}

void CompoundFileWriter::StreamSink::copy_from(const std::filesystem::path& source,
                                               std::uint64_t offset, std::uint64_t size)
{
    owner_.copy_into_open_stream(source, offset, size);
}

void CompoundFileWriter::write_open_stream(const char* data, std::size_t size)
{
    State& state = *state_;
    state.check_open_stream();
    state.open_size += size;
    if (state.spilled) {
        state.write_bytes(data, size);
        return;
    }
    state.pending.append(data, size);
    // Writes of 4000 and then 96 bytes reach the cutoff exactly and spill. Smaller totals stay in
    // memory.
    if (state.pending.size() >= MINI_STREAM_CUTOFF) {
        state.spill();
    }
}

void CompoundFileWriter::copy_into_open_stream(const std::filesystem::path& source,
                                               std::uint64_t offset, std::uint64_t size)
{
    State& state = *state_;
    state.check_open_stream();
    // A total below the cutoff may still end up in the mini stream, so the part is read into
    // memory and handled like an ordinary write.
    if (!state.spilled && state.pending.size() + size < MINI_STREAM_CUTOFF) {
        const std::string bytes = platform_utils::read_file_part(source, offset, size);
        write_open_stream(bytes.data(), bytes.size());
        return;
    }
    if (!state.spilled) {
        // The waiting bytes come first in the stream, so they must be in the file before the copy
        // is placed behind them.
        state.spill();
    }
    // The copy writes through its own handle at the end of the file; this
    // one then moves past what it wrote.
    errno = 0;
    // Buffered bytes must reach the file before the other handle writes, or they would land after
    // the copy has been made. The position read next is then the true end.
    state.file.flush();
    const auto end = static_cast<std::uint64_t>(state.file.tellp());
    if (!state.file) {
        state.fail_write();
    }
    platform_utils::copy_file_part(source, offset, state.path, end, size);
    state.file.seekp(static_cast<std::streamoff>(end + size));
    if (!state.file) {
        state.fail_write();
    }
    // The short path above has already counted its bytes in write_open_stream, so this covers the
    // direct copy alone.
    state.open_size += size;
}

void CompoundFileWriter::end_stream()
{
    State& state = *state_;
    if (!state.open_stream) {
        throw InvalidValueError("No compound-file stream is open to end.");
    }
    const EntryId id = *state.open_stream;
    state.open_stream.reset();
    // The stream stayed below the cutoff, as reaching it spills at once, so place_stream puts it
    // in the mini stream.
    if (!state.spilled) {
        state.place_stream(id, state.pending);
        state.pending = std::string();
        return;
    }
    // Padding completes the last sector before the run is chained: 5000 bytes become two sectors.
    // No sectors were chained since the spill, so the first number returned is where the stream
    // began.
    state.pad_sector(state.open_size);
    DirectoryEntry& fields = state.entries[id].fields;
    fields.stream_size = state.open_size;
    fields.starting_sector_location =
        state.chain_sectors(whole_sectors(state.open_size, SECTOR_SIZE));
}

void CompoundFileWriter::close()
{
    state_->check_no_open_stream("close the file");
    // Set before the work starts, so after a failed attempt, as after a successful one, another
    // call throws instead of writing the tables twice.
    state_->closed = true;
    state_->close();
}

}  // namespace raze::cfb
