#include "pipeline/thumbnails.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "errors/errors.h"
#include "pipeline/cut_detect_internal.h"

namespace raze::pipeline {
namespace {

// Side in pixels of the blocks whose means are compared.
constexpr int BLOCK = 8;
// What a kept picture costs beside its pixels and block means: the map node
// and the shared pointer's control block.
constexpr std::size_t ENTRY_OVERHEAD = 128;

std::size_t entry_bytes(const Thumbnail& picture, const std::vector<std::uint8_t>& blocks)
{
    return picture.rgb.size() + blocks.size() + ENTRY_OVERHEAD;
}

void pack(const scene_detect::Picture& picture, Thumbnail& out)
{
    out.width = picture.width;
    out.height = picture.height;
    const auto row = static_cast<std::size_t>(picture.width) * 3;
    out.rgb.resize(row * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(out.rgb.data() + static_cast<std::size_t>(y) * row,
                    picture.rgb.data() + static_cast<std::ptrdiff_t>(y) * picture.stride, row);
    }
}

// The mean of each colour channel over each BLOCK x BLOCK block (the blocks
// of the last row and column may be smaller).
void block_means(const Thumbnail& picture, std::vector<std::uint8_t>& out)
{
    const int columns = (picture.width + BLOCK - 1) / BLOCK;
    const int rows = (picture.height + BLOCK - 1) / BLOCK;
    std::vector<int> sums(static_cast<std::size_t>(columns * rows * 3), 0);
    std::vector<int> counts(static_cast<std::size_t>(columns * rows), 0);
    const std::uint8_t* pixel = picture.rgb.data();
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x, pixel += 3) {
            const auto cell = static_cast<std::size_t>((y / BLOCK) * columns + x / BLOCK);
            sums[3 * cell] += pixel[0];
            sums[3 * cell + 1] += pixel[1];
            sums[3 * cell + 2] += pixel[2];
            ++counts[cell];
        }
    }
    out.resize(sums.size());
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const int count = counts[i / 3];
        out[i] = static_cast<std::uint8_t>((sums[i] + count / 2) / count);
    }
}

// Mean absolute difference of two pictures' block means, 0-255; pictures of
// different sizes never pass for one another.
double distance(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size() || a.empty()) return std::numeric_limits<double>::infinity();
    long long sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
    return static_cast<double>(sum) / static_cast<double>(a.size());
}

}  // namespace

ThumbnailStore::ThumbnailStore(std::size_t budget, double tolerance)
    : budget_(budget), tolerance_(tolerance)
{
}

void ThumbnailStore::add(std::int64_t frame, const scene_detect::Picture& picture)
{
    pack(picture, current_.picture);
    block_means(current_.picture, current_.blocks);
    if (kept_.empty()) {
        keep(frame, current_);
    } else if (distance(current_.blocks, kept_.rbegin()->second.blocks) > tolerance_) {
        const bool step = frame == last_added_ + 1 && kept_.rbegin()->first != last_added_ &&
                          distance(previous_.blocks, current_.blocks) > tolerance_;
        if (step) keep(last_added_, previous_);
        keep(frame, current_);
        if (bytes_ > budget_) thin();
    }
    last_added_ = frame;
    std::swap(current_, previous_);
}

void ThumbnailStore::keep(std::int64_t frame, const Seen& seen)
{
    Entry entry{std::make_shared<const Thumbnail>(seen.picture), seen.blocks};
    bytes_ += entry_bytes(seen.picture, seen.blocks);
    kept_.emplace(frame, std::move(entry));
}

std::vector<std::int64_t> ThumbnailStore::survivors(double tolerance) const
{
    std::vector<std::int64_t> frames;
    const std::vector<std::uint8_t>* last = nullptr;  // block means of the last survivor
    const std::pair<const std::int64_t, Entry>* before = nullptr;
    for (const auto& kept : kept_) {
        const auto& [frame, entry] = kept;
        if (last == nullptr || distance(entry.blocks, *last) > tolerance) {
            if (last != nullptr && before->first == frame - 1 && frames.back() != frame - 1 &&
                distance(before->second.blocks, entry.blocks) > tolerance) {
                frames.push_back(frame - 1);
            }
            frames.push_back(frame);
            last = &entry.blocks;
        }
        before = &kept;
    }
    return frames;
}

std::size_t ThumbnailStore::cost(const std::vector<std::int64_t>& frames) const
{
    std::size_t bytes = 0;
    for (std::int64_t frame : frames) {
        const Entry& entry = kept_.at(frame);
        bytes += entry_bytes(*entry.picture, entry.blocks);
    }
    return bytes;
}

void ThumbnailStore::thin()
{
    // The least tolerance (to a sixteenth of the range searched) that leaves
    // half the budget, so that the store fills for a while before it is
    // thinned again. Sought rather than doubled: where the steps between
    // frames are all alike (noise, confetti) doubling would drop all but one.
    const std::size_t target = budget_ / 2;
    double low = tolerance_;
    double high = 2 * tolerance_;
    while (cost(survivors(high)) > target && high < 512) high *= 2;
    for (int i = 0; i < 4; ++i) {
        const double middle = (low + high) / 2;
        (cost(survivors(middle)) > target ? low : high) = middle;
    }
    tolerance_ = high;
    const auto frames = survivors(high);
    bytes_ = cost(frames);
    std::map<std::int64_t, Entry> thinned;
    for (std::int64_t frame : frames) thinned.emplace(frame, kept_.at(frame));
    kept_ = std::move(thinned);
}

std::optional<ThumbnailStore::Found> ThumbnailStore::find(std::int64_t frame) const
{
    if (kept_.empty() || frame < kept_.begin()->first || frame > last_added_) return std::nullopt;
    const auto it = std::prev(kept_.upper_bound(frame));
    return Found{it->first, it->second.picture};
}

Thumbnail decode_thumbnail(const std::string& video_path, std::int64_t frame)
{
    return std::move(decode_thumbnails(video_path, {frame}).front());
}

std::vector<Thumbnail> decode_thumbnails(const std::string& video_path,
                                         const std::vector<std::int64_t>& frames,
                                         const scene_detect::DecodeOptions& options)
{
    scene_detect::FrameSource video(video_path, options);
    scene_detect::Picture picture;
    std::vector<Thumbnail> thumbnails;
    // The picture the pass analysed: an interlaced frame's later field.
    const scene_detect::FieldOrder order = video.field_order();
    bool decoding = false;
    for (const std::int64_t frame : frames) {
        const bool next = decoding && frame == video.frame_index() + 1 && video.next_frame() &&
                          video.frame_index() == frame;
        if (!next && !video.seek_to(frame)) {
            throw InvalidValueError("The video has no frame " + std::to_string(frame) + ".");
        }
        decoding = true;
        _count_decoded_frames(1);
        if (order == scene_detect::FieldOrder::progressive) {
            video.scale_into(picture);
        } else {
            video.scale_into(picture, scene_detect::later_field(order));
        }
        pack(picture, thumbnails.emplace_back());
    }
    return thumbnails;
}

}  // namespace raze::pipeline
