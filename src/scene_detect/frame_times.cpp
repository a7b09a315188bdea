/*
 * Opens a container with libavformat, picks its best video stream and gathers a time stamp for
 * each shown frame, either from the stream's index or by reading its packets. Both routes fill the
 * same list, which is sorted last. The unique_ptr deleters release the input and the packet when a
 * later step throws.
 */
#include "scene_detect/frame_times.h"

#include <algorithm>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

#include "errors/errors.h"

namespace raze::scene_detect {
namespace {

struct CloseInput {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct FreePacket {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

}  // namespace

FrameTimes read_frame_times(const std::string& path)
{
    const auto unreadable = [&] {
        return IoError("Cannot read the frame times of \"" + path + "\".");
    };
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) throw unreadable();
    std::unique_ptr<AVFormatContext, CloseInput> format(opened);
    const int index = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) throw unreadable();
    AVStream* stream = opened->streams[index];

    FrameTimes found;
    found.time_base = {stream->time_base.num, stream->time_base.den};
    const int indexed = avformat_index_get_entries_count(stream);
    // An nb_frames of 0 means that the container gives no count, and an index shorter than the
    // count would miss frames; both cases go to the packets.
    if (stream->nb_frames > 0 && indexed >= stream->nb_frames) {
        for (int i = 0; i < indexed; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
            if (!(entry->flags & AVINDEX_DISCARD_FRAME)) found.times.push_back(entry->timestamp);
        }
    } else {
        for (unsigned i = 0; i < opened->nb_streams; ++i) {
            if (static_cast<int>(i) != index) opened->streams[i]->discard = AVDISCARD_ALL;
        }
        std::unique_ptr<AVPacket, FreePacket> packet(av_packet_alloc());
        if (!packet) throw unreadable();
        while (av_read_frame(opened, packet.get()) >= 0) {
            const std::int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (packet->stream_index == index && time != AV_NOPTS_VALUE &&
                !(packet->flags & AV_PKT_FLAG_DISCARD)) {
                found.times.push_back(time);
            }
            // Each read hands over a new reference, so the old one is released before the next
            // read.
            av_packet_unref(packet.get());
        }
    }
    // Packets arrive in decoding order, so with B-frames times such as 0, 3, 1, 2 still have to be
    // put in order.
    std::sort(found.times.begin(), found.times.end());
    return found;
}

}  // namespace raze::scene_detect
