/*
 * Copies a byte range between files, or reads one into a string. On Linux the splice path runs
 * first and returns how many bytes reached the target; the stream path then opens both files anew
 * and continues from that count. Failures to open, read or write become an IoError that names the
 * file, and bytes already written to the target stay there.
 */
#include "platform_utils/file_copy.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "errors/errors.h"
#include "platform_utils/unique_fd.h"

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace raze::platform_utils {

namespace {

// Block of the portable path, and the pipe size of the kernel path: 1 MiB is
// the most a user may give a pipe by default (fs.pipe-max-size); the default
// 64 KiB pipe takes sixteen times as many round trips.
constexpr std::uint64_t BLOCK_SIZE = 1 << 20;

// An `error` of zero leaves out the reason, for failures that come without an errno value.
[[noreturn]] void fail(const char* action, const std::filesystem::path& file, int error)
{
    std::string message = std::string("Could not ") + action + " the file " + file.string();
    if (error != 0) message += ": " + std::generic_category().message(error);
    throw IoError(message + ".");
}

[[noreturn]] void ended_early(const std::filesystem::path& file)
{
    throw IoError("The file " + file.string() + " ends before the part to be copied from it.");
}

std::ifstream open_at(const std::filesystem::path& source, std::uint64_t offset)
{
    // A stream need not set errno when it fails, so it is cleared first; otherwise an older value
    // could be reported as the reason.
    errno = 0;
    std::ifstream in(source, std::ios::binary);
    if (!in) fail("open", source, errno);
    // Seeking beyond the end of a regular file normally succeeds, so an offset that is too large
    // usually comes to light in read_exactly.
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in) ended_early(source);
    return in;
}

void read_exactly(std::ifstream& in, char* data, std::uint64_t size,
                  const std::filesystem::path& source)
{
    in.read(data, static_cast<std::streamsize>(size));
    // A short read sets the end-of-file flag when the source ran out; without that flag it was a
    // read error. A size of zero passes.
    if (static_cast<std::uint64_t>(in.gcount()) != size) {
        if (in.eof()) ended_early(source);
        fail("read", source, errno);
    }
}

// The portable path, from `done` bytes into the range.
void copy_in_blocks(const std::filesystem::path& source, std::uint64_t source_offset,
                    const std::filesystem::path& target, std::uint64_t target_offset,
                    std::uint64_t size, std::uint64_t done)
{
    std::ifstream in = open_at(source, source_offset + done);
    errno = 0;
    // Opening with both in and out keeps the existing content and requires the file to exist; out
    // alone would truncate it.
    std::fstream out(target, std::ios::binary | std::ios::in | std::ios::out);
    // After a failed open the stream stays failed through the seek, so the one test below covers
    // both.
    out.seekp(static_cast<std::streamoff>(target_offset + done));
    if (!out) fail("open", target, errno);
    std::string block(static_cast<std::size_t>(std::min(size - done, BLOCK_SIZE)), '\0');
    while (done < size) {
        const auto piece = std::min<std::uint64_t>(size - done, block.size());
        read_exactly(in, block.data(), piece, source);
        errno = 0;
        out.write(block.data(), static_cast<std::streamsize>(piece));
        if (!out) fail("write", target, errno);
        done += piece;
    }
    // Closing flushes what the stream still buffers, so a full disk may show only now and the
    // state is tested again.
    out.close();
    if (!out) fail("write", target, errno);
}

#ifdef __linux__

// Whether a failed splice means that this pair of files cannot splice at all.
bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// The kernel path; returns the bytes copied, fewer than `size` only when a
// file system refuses splice, so that the portable path can go on from there.
std::uint64_t splice_copy(const std::filesystem::path& source, std::uint64_t source_offset,
                          const std::filesystem::path& target, std::uint64_t target_offset,
                          std::uint64_t size)
{
    const UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) fail("open", source, errno);
    const UniqueFd out(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (out.get() < 0) fail("open", target, errno);
    int ends[2];
    // Without a pipe nothing has been copied, and the zero hands the whole range to the portable
    // path.
    if (::pipe2(ends, O_CLOEXEC) != 0) return 0;
    const UniqueFd pipe_out(ends[0]);
    const UniqueFd pipe_in(ends[1]);
    ::fcntl(pipe_in.get(), F_SETPIPE_SZ, static_cast<int>(BLOCK_SIZE));  // else smaller pieces

    // splice advances these offsets itself and leaves the descriptors' own positions alone, so the
    // loop never adds to them.
    auto in_offset = static_cast<loff_t>(source_offset);
    auto out_offset = static_cast<loff_t>(target_offset);
    std::uint64_t done = 0;
    while (done < size) {
        const auto want = static_cast<std::size_t>(std::min(size - done, BLOCK_SIZE));
        const ssize_t taken = ::splice(in.get(), &in_offset, pipe_in.get(), nullptr, want, 0);
        // `want` is at least 1 inside the loop, so zero bytes can only mean the end of the source.
        if (taken == 0) ended_early(source);
        if (taken < 0) {
            if (errno == EINTR) continue;
            if (unsupported(errno)) return done;
            fail("read", source, errno);
        }
        // The pipe is emptied before the next take, since one splice may move less than asked.
        for (auto left = static_cast<std::size_t>(taken); left > 0;) {
            const ssize_t put = ::splice(pipe_out.get(), nullptr, out.get(), &out_offset, left, 0);
            if (put < 0 && errno == EINTR) continue;
            // `done` counts only bytes that arrived in the target. If the first write is refused
            // with 1 MiB in the pipe, zero is returned and the portable path reads that piece
            // again.
            if (put < 0 && unsupported(errno)) return done;
            // A write of zero bytes sets no errno, hence the zero passed as the reason.
            if (put <= 0) fail("write", target, put < 0 ? errno : 0);
            left -= static_cast<std::size_t>(put);
            done += static_cast<std::uint64_t>(put);
        }
    }
    return done;
}

#endif

}  // namespace

void copy_file_part(const std::filesystem::path& source, std::uint64_t source_offset,
                    const std::filesystem::path& target, std::uint64_t target_offset,
                    std::uint64_t size, [[maybe_unused]] CopyMethod method)
{
    std::uint64_t done = 0;
#ifdef __linux__
    if (method == CopyMethod::fastest) {
        done = splice_copy(source, source_offset, target, target_offset, size);
    }
#endif
    // Also skips the block path for a size of zero, in which case the portable method opens
    // neither file.
    if (done < size) {
        copy_in_blocks(source, source_offset, target, target_offset, size, done);
    }
}

std::string read_file_part(const std::filesystem::path& source, std::uint64_t offset,
                           std::uint64_t size)
{
    std::ifstream in = open_at(source, offset);
    // The full size is allocated before anything is read, so `size` alone decides the memory used.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    read_exactly(in, bytes.data(), size, source);
    return bytes;
}

}  // namespace raze::platform_utils
