#include "exports/midi_markers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "base/config.h"
#include "base/timing.h"
#include "errors/errors.h"
#include "exports/edit_list.h"

namespace raze::exports {
namespace {

void append_be(std::string& out, std::uint32_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// A variable-length quantity: seven bits a byte, most significant first, the
// top bit set on every byte but the last.
void append_vlq(std::string& out, std::uint32_t value)
{
    std::array<char, 5> groups{};
    std::size_t count = 0;
    do {
        groups[count++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        out += static_cast<char>(groups[--count] | 0x80);
    }
    out += groups[0];
}

void append_meta(std::string& track, std::uint32_t delta, std::uint8_t type, std::string_view data)
{
    append_vlq(track, delta);
    track += static_cast<char>(0xFF);
    track += static_cast<char>(type);
    append_vlq(track, static_cast<std::uint32_t>(data.size()));
    track += data;
}

std::uint32_t delta_ticks(std::int64_t from, std::int64_t to)
{
    // The largest delta a variable-length quantity holds: 93 minutes of samples.
    if (to - from > 0x0FFFFFFF) {
        throw InvalidValueError("Two edits are more than 93 minutes apart, farther than a MIDI "
                                "marker file can place them to the sample.");
    }
    return static_cast<std::uint32_t>(to - from);
}

// The SMPTE offset's five bytes: the frame-rate type in the hour byte's bits
// 5-6 (24, 25, 30 drop-frame, 30) and the start timecode's hours (within a
// day), minutes, seconds, frames and hundredths of a frame. 23.976 and 29.97
// count timecode as 24 and 30 do; 15 fps has no type of its own and is
// written as 30 with every frame counted twice, which is the same time.
std::string smpte_offset(const base::VideoMeta& meta)
{
    const auto rate = base::FrameRate::from_label(meta.fps_string);
    const base::TimecodeFields fields =
        base::parse_timecode(rate.to_timecode(start_frame_index(meta), meta.drop_frame));
    const std::int64_t nominal = rate.nominal();
    int type = 3;
    int frame_scale = 1;
    if (nominal == 24) {
        type = 0;
    } else if (nominal == 25) {
        type = 1;
    } else if (nominal == 30 && meta.drop_frame) {
        type = 2;
    } else if (nominal == 15) {
        frame_scale = 2;
    }
    std::string bytes;
    bytes += static_cast<char>(type << 5 | fields[0] % 24);
    bytes += static_cast<char>(fields[1]);
    bytes += static_cast<char>(fields[2]);
    bytes += static_cast<char>(fields[3] * frame_scale);
    bytes += '\0';
    return bytes;
}

}  // namespace

std::string midi_markers_bytes(const base::VideoMeta& meta, const std::vector<base::Edit>& edits)
{
    const auto tick_of = [&](std::int64_t frame) {
        return base::frames_to_samples(frame, meta.fps_string, meta.drop_frame);
    };

    std::string track;
    append_meta(track, 0, 0x03, picture_title(meta));
    append_meta(track, 0, 0x54, smpte_offset(meta));
    std::string tempo;
    append_be(tempo, MARKER_TEMPO_US_PER_QUARTER, 3);
    append_meta(track, 0, 0x51, tempo);
    std::int64_t tick = 0;
    for (const PlacedEdit& edit : edits_in_picture(meta, edits)) {
        const std::string text = edit.dissolve ? "Dissolve " + std::to_string(edit.number) + " (" +
                                                     std::to_string(edit.length) + " fr)"
                                               : "Cut " + std::to_string(edit.number);
        const std::int64_t at = tick_of(edit.frame);
        append_meta(track, delta_ticks(tick, at), 0x06, text);
        tick = at;
    }
    append_meta(track, 0, 0x2F, "");

    std::string file = "MThd";
    append_be(file, 6, 4);
    append_be(file, 1, 2);  // format 1
    append_be(file, 1, 2);  // one track
    append_be(file, MARKER_TICKS_PER_QUARTER, 2);
    file += "MTrk";
    append_be(file, static_cast<std::uint32_t>(track.size()), 4);
    return file + track;
}

void write_midi_markers(const std::string& path, const base::VideoMeta& meta,
                        const std::vector<base::Edit>& edits)
{
    write_export(path, midi_markers_bytes(meta, edits));
}

}  // namespace raze::exports
