/*
 * Opens a video with FFmpeg, decodes its best video stream frame by frame, and reduces the current
 * frame, or one field of it, to a small RGB picture. The constructor fixes the stream, the rate
 * and the analysis size that the later calls rely on. next_frame() alternates between taking
 * frames from the decoder and feeding it packets, and leaves its result in the one shared frame
 * buffer. The time stamp, field order, scaling and luma calls read that buffer, so they describe
 * the last decoded frame. seek_to() jumps by time stamp, then uses the same decoding loop to step
 * forward to the exact frame.
 */
#include "scene_detect/frame_source.h"

#include <algorithm>
#include <array>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "errors/errors.h"
#include "scene_detect/ffmpeg_log.h"

namespace raze::scene_detect {
namespace {

std::string error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The time one frame lasts at `rate`, which came from an AVRational.
AVRational frame_period(base::Rational rate)
{
    // The narrowing loses nothing, since both parts began as ints. A rate of 30000/1001 gives a
    // period of 1001/30000 s; a rate of zero would give a zero denominator, so callers rule it out
    // first.
    return {static_cast<int>(rate.den), static_cast<int>(rate.num)};
}

// The scaler takes the full-range ("J") JPEG formats as the plain YUV formats
// with full range set on it; given the J formats themselves it warns on every
// frame that they are deprecated.
AVPixelFormat without_jpeg_range(AVPixelFormat format)
{
    // scale_into() compares the result with the format it passed in: a difference means the format
    // itself implied full range.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

}  // namespace

void FrameSource::Deleters::operator()(AVFormatContext* p) const
{
    // The FFmpeg calls that take a pointer's address also null it, but here that touches only this
    // parameter, not the unique_ptr's own copy.
    avformat_close_input(&p);
}
void FrameSource::Deleters::operator()(AVCodecContext* p) const
{
    avcodec_free_context(&p);
}
void FrameSource::Deleters::operator()(AVPacket* p) const
{
    av_packet_free(&p);
}
void FrameSource::Deleters::operator()(AVFrame* p) const
{
    av_frame_free(&p);
}
void FrameSource::Deleters::operator()(SwsContext* p) const
{
    sws_freeContext(p);
}

FrameSource::FrameSource(const std::string& path, const DecodeOptions& options) : path_(path)
{
    // Must be in place before the first FFmpeg call, so that fail() can add the lines FFmpeg
    // logged to the exception.
    const FfmpegErrors errors;
    AVFormatContext* format = nullptr;
    if (int code = avformat_open_input(&format, path.c_str(), nullptr, nullptr); code < 0) {
        fail("Cannot open the video", code);
    }
    // Ownership passes over only after the open succeeded; a failed avformat_open_input leaves no
    // context to free.
    format_.reset(format);
    if (int code = avformat_find_stream_info(format, nullptr); code < 0) {
        fail("Cannot read the streams of the video", code);
    }
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_ == AVERROR_STREAM_NOT_FOUND) {
        throw IoError("\"" + path_ + "\" holds no video stream.");
    }
    if (stream_ < 0 || decoder == nullptr) {
        // A stream can be found and still have no decoder; the stream index is then no error code,
        // so one is supplied.
        fail("No decoder for the video stream", stream_ < 0 ? stream_ : AVERROR_DECODER_NOT_FOUND);
    }
    AVStream* stream = format->streams[stream_];
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        // Lets the demuxer drop the packets of other streams early. next_frame() still checks the
        // stream index of what it gets.
        if (static_cast<int>(i) != stream_) format->streams[i]->discard = AVDISCARD_ALL;
    }

    codec_.reset(avcodec_alloc_context3(decoder));
    if (!codec_) fail("Cannot make a decoder", AVERROR(ENOMEM));
    if (int code = avcodec_parameters_to_context(codec_.get(), stream->codecpar); code < 0) {
        fail("Cannot set up the decoder", code);
    }
    // The threading, time base and loop filter settings have to be made before avcodec_open2,
    // which sets the decoder up from them.
    codec_->thread_count = options.threads;
    codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    codec_->pkt_timebase = stream->time_base;
    if (options.skip_deblocking &&
        (decoder->id == AV_CODEC_ID_H264 || decoder->id == AV_CODEC_ID_HEVC)) {
        codec_->skip_loop_filter = AVDISCARD_ALL;
    }
    if (int code = avcodec_open2(codec_.get(), decoder, nullptr); code < 0) {
        fail("Cannot open the decoder", code);
    }
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!packet_ || !frame_) fail("Cannot allocate decoding buffers", AVERROR(ENOMEM));
    if (codec_->width <= 0 || codec_->height <= 0) {
        throw IoError("\"" + path_ + "\" has a video stream without a picture size.");
    }

    time_base_ = {stream->time_base.num, stream->time_base.den};
    // As displayed: TB and BT name the field coded first, then the one shown first.
    switch (stream->codecpar->field_order) {
    case AV_FIELD_TT:
    case AV_FIELD_BT:
        stream_field_order_ = FieldOrder::top_first;
        break;
    case AV_FIELD_BB:
    case AV_FIELD_TB:
        stream_field_order_ = FieldOrder::bottom_first;
        break;
    // Progressive and unknown orders keep the member's initial value, progressive.
    default:
        break;
    }
    AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    // An unusable rate leaves rate_ at 0/1, which the duration code below and seek_to() test for.
    if (rate.num > 0 && rate.den > 0) rate_ = {rate.num, rate.den};

    // The duration in frames (exact integer rescaling, halves away from zero);
    // otherwise the container's frame count, which also counts frames that an
    // edit list leaves out.
    const AVRational frame_period{rate.den, rate.num};
    // rate_ is tested first because a zero rate makes the period's denominator zero. For example,
    // a duration of 128000 in units of 1/12800 s is 10 s, which at 25 frames a second gives 250
    // frames.
    if (rate_.num > 0 && stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        duration_ = FrameTime(av_rescale_q(stream->duration, stream->time_base, frame_period));
    } else if (rate_.num > 0 && format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        duration_ = FrameTime(av_rescale_q(format->duration, AV_TIME_BASE_Q, frame_period));
    } else if (stream->nb_frames > 0) {
        duration_ = FrameTime(stream->nb_frames);
    }

    const int width = std::max(1, options.picture_width);
    // Adding half the width rounds the factor to the nearest whole number. At a target of 120, a
    // 1920x1080 source gives 1980 / 120 = 16 and pictures of 120x67; a 1280x720 source gives 11
    // and 116x65. A source narrower than the target keeps a factor of 1.
    const int reduction = std::max(1, (codec_->width + width / 2) / width);
    analysis_width_ = std::max(1, codec_->width / reduction);
    analysis_height_ = std::max(1, codec_->height / reduction);
    scaling_ = options.fast_scaling ? SWS_FAST_BILINEAR : SWS_BICUBIC;
}

FrameSource::~FrameSource() = default;

void FrameSource::fail(const std::string& what, int code) const
{
    // The path follows `what` directly, which is why some callers end their text in "of". said()
    // reads the innermost FfmpegErrors on this thread, so FFmpeg's lines appear only if a caller
    // up the stack holds one.
    throw IoError(what + " \"" + path_ + "\": " + error_text(code) + FfmpegErrors::said() + ".");
}

void FrameSource::break_off()
{
    ended_early_ = draining_ = true;
    // The null packet starts draining: frames the decoder still holds for reordering or in its
    // threads come out through receive().
    avcodec_send_packet(codec_.get(), nullptr);
}

bool FrameSource::receive()
{
    for (;;) {
        const int code = avcodec_receive_frame(codec_.get(), frame_.get());
        // False means either that the decoder wants more input or that it is empty for good;
        // next_frame() tells the two apart by draining_.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return false;
        if (code >= 0) {
            // Counts the frames delivered, so frame_index() is one less: 0 after the first frame.
            ++index_;
            return true;
        }
        // A packet whose data breaks off (the end of a file cut short) does
        // not decode: the frames before it are all there is.
        if (code != AVERROR_INVALIDDATA || !cut_off_) {
            fail("Decoding failed at frame " + std::to_string(index_) + " of", code);
        }
        // Once the stream has been broken off, another undecodable piece ends it; without this the
        // loop could go on retrying.
        if (ended_early_ && draining_) return false;
        break_off();
    }
}

bool FrameSource::next_frame()
{
    const FfmpegErrors errors;
    for (;;) {
        // Frames come first, because one packet may yield several or none; a packet is read only
        // when the decoder has nothing ready.
        if (receive()) return true;
        if (draining_) return false;
        int code = av_read_frame(format_.get(), packet_.get());
        if (code < 0 && code != AVERROR_EOF && code != AVERROR(ENOMEM)) {
            // The data ends or cannot be read (a file cut short): what was
            // read is decoded to its end.
            break_off();
            continue;
        }
        if (code == AVERROR_EOF) {
            // At the regular end the decoder is drained as well, or its last delayed frames would
            // be lost. ended_early_ stays as it was.
            draining_ = true;
            code = avcodec_send_packet(codec_.get(), nullptr);
        } else if (code < 0) {
            fail("Reading failed after frame " + std::to_string(index_) + " of", code);
        } else if (packet_->stream_index == stream_) {
            // Stays set once a damaged packet was seen, since its error may surface only several
            // calls later, when the decoder has delayed its output.
            cut_off_ = cut_off_ || (packet_->flags & AV_PKT_FLAG_CORRUPT) != 0;
            code = avcodec_send_packet(codec_.get(), packet_.get());
            // The decoder holds its own reference to what it accepted; the packet must be released
            // before av_read_frame fills it again.
            av_packet_unref(packet_.get());
            if (code == AVERROR_INVALIDDATA && cut_off_) {
                break_off();
                continue;
            }
        } else {
            av_packet_unref(packet_.get());
            continue;
        }
        if (code < 0 && code != AVERROR(EAGAIN) && code != AVERROR_EOF) {
            fail("Decoding failed at frame " + std::to_string(index_) + " of", code);
        }
    }
}

std::optional<std::int64_t> FrameSource::presentation_time() const
{
    const std::int64_t time = frame_->best_effort_timestamp;
    if (time == AV_NOPTS_VALUE) return std::nullopt;
    return time;
}

std::int64_t FrameSource::index_of_frame() const
{
    const AVStream* stream = format_->streams[stream_];
    const std::int64_t origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const auto stamp = presentation_time();
    if (!stamp) {
        throw IoError("\"" + path_ + "\" has frames without time stamps; cannot seek in it.");
    }
    // Rounding to the nearest frame absorbs coarse time stamps. In milliseconds at 30000/1001,
    // frame 1 is stamped 33, which is 0.989 periods and gives 1; frame 2 is stamped 67, 2.008
    // periods, and gives 2.
    return av_rescale_q_rnd(*stamp - origin, stream->time_base, frame_period(rate_),
                            AV_ROUND_NEAR_INF);
}

bool FrameSource::seek_to(std::int64_t frame)
{
    if (rate_.num <= 0) {
        throw IoError("\"" + path_ + "\" has no frame rate; cannot seek in it.");
    }
    if (frame < 0) return false;
    const FfmpegErrors errors;
    const AVStream* stream = format_->streams[stream_];
    const std::int64_t origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const AVRational period = frame_period(rate_);
    // A seek lands on the key frame at or before the time asked, as the
    // container indexes it; when the first frame decoded from there still lies
    // after the one wanted (reordered or badly indexed streams), ask again from
    // further back, a second and then twice as far each time.
    for (std::int64_t back = 0;; back = back == 0 ? rate_.num / rate_.den + 1 : 2 * back) {
        // At 25 frames a second, `back` runs 0, 26, 52, 104, so a search for frame 100 starts from
        // 100, 74, 48 and then 0, where the clamp ends it.
        const std::int64_t from = std::max<std::int64_t>(0, frame - back);
        const std::int64_t stamp = origin + av_rescale_q(from, period, stream->time_base);
        if (int code = av_seek_frame(format_.get(), stream_, stamp, AVSEEK_FLAG_BACKWARD);
            code < 0) {
            fail("Cannot seek in", code);
        }
        // Drops frames buffered from the old position and takes the decoder out of draining, so
        // draining_ has to be cleared along with it.
        avcodec_flush_buffers(codec_.get());
        draining_ = false;
        if (!next_frame()) return false;
        // From frame 0 there is nothing earlier to try, so the result is taken even if it lies
        // after the wanted frame.
        if (index_of_frame() <= frame || from == 0) break;
    }
    while (index_of_frame() < frame) {
        if (!next_frame()) return false;
    }
    // The time stamps may skip the wanted frame, as with a gap or a varying rate; stepping forward
    // then ends beyond it.
    if (index_of_frame() != frame) return false;
    // Until here index_ merely counted the frames decoded on the way. Setting it makes
    // frame_index() return `frame` and lets next_frame() count on from there.
    index_ = frame + 1;
    return true;
}

FieldOrder FrameSource::field_order() const
{
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(58, 7, 100)
    const bool interlaced = (frame_->flags & AV_FRAME_FLAG_INTERLACED) != 0;
    const bool top_first = (frame_->flags & AV_FRAME_FLAG_TOP_FIELD_FIRST) != 0;
#else
    const bool interlaced = frame_->interlaced_frame != 0;
    const bool top_first = frame_->top_field_first != 0;
#endif
    if (interlaced) return top_first ? FieldOrder::top_first : FieldOrder::bottom_first;
    return stream_field_order_;
}

void FrameSource::scale_into(Picture& picture, std::optional<Field> field)
{
    const AVFrame& frame = *frame_;
    // A field is every second line of each plane, from the first (top) or the
    // second (bottom); chroma lines of 4:2:0 interlaced pictures alternate
    // between the fields as luma lines do.
    const std::uint8_t* source[4] = {frame.data[0], frame.data[1], frame.data[2], frame.data[3]};
    int source_strides[4] = {frame.linesize[0], frame.linesize[1], frame.linesize[2],
                             frame.linesize[3]};
    int source_height = frame.height;
    // A frame of a single line has no second field and is scaled whole.
    if (field && frame.height >= 2) {
        const int planes = av_pix_fmt_count_planes(static_cast<AVPixelFormat>(frame.format));
        for (int i = 0; i < planes && i < 4; ++i) {
            // The offset must be added before the stride doubles; afterwards it would skip two
            // lines and land in the top field again.
            if (*field == Field::bottom) source[i] += source_strides[i];
            source_strides[i] *= 2;
        }
        source_height = frame.height / 2;
    }
    // Fast bilinear for analysis: scaling is most of the per-frame cost beside
    // decoding, and the detectors average over areas, which hides its aliasing
    // (on the evaluation clips it finds exactly what area averaging finds, 3x
    // faster).
    const auto format = static_cast<AVPixelFormat>(frame.format);
    const AVPixelFormat input = without_jpeg_range(format);
    const bool full_range = input != format || frame.color_range == AVCOL_RANGE_JPEG;
    const std::array<int, 4> scaled{frame.width, source_height, input, full_range ? 1 : 0};
    // The output size and scaling flags never change after construction, so only the input is
    // compared. Switching between whole frames and fields changes the height and so rebuilds the
    // scaler.
    if (!scaler_ || scaled != scaler_input_) {
        scaler_.reset(sws_getContext(frame.width, source_height, input, analysis_width_,
                                     analysis_height_, AV_PIX_FMT_RGB24, scaling_, nullptr, nullptr,
                                     nullptr));
        if (!scaler_) fail("Cannot scale the pictures of", AVERROR(EINVAL));
        int* inverse_table = nullptr;
        int* table = nullptr;
        int source_range = 0, destination_range = 0, brightness = 0, contrast = 0, saturation = 0;
        // All settings are read back first so that only the source range is replaced and the rest
        // are returned unchanged.
        sws_getColorspaceDetails(scaler_.get(), &inverse_table, &source_range, &table,
                                 &destination_range, &brightness, &contrast, &saturation);
        sws_setColorspaceDetails(scaler_.get(), inverse_table, full_range ? 1 : 0, table,
                                 destination_range, brightness, contrast, saturation);
        scaler_input_ = scaled;
    }
    picture.width = analysis_width_;
    picture.height = analysis_height_;
    // Rows are padded to a multiple of 64 bytes: 120 pixels take 360 bytes and get a stride of
    // 384. Readers must step by stride, not by width * 3.
    picture.stride = FFALIGN(analysis_width_ * 3, 64);
    picture.rgb.resize(static_cast<std::size_t>(picture.stride) * analysis_height_);
    std::uint8_t* planes[4] = {picture.rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {picture.stride, 0, 0, 0};
    sws_scale(scaler_.get(), source, source_strides, 0, source_height, planes, strides);
}

std::optional<LumaPlane> FrameSource::luma_plane() const
{
    const AVFrame& frame = *frame_;
    const AVPixFmtDescriptor* format =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (format == nullptr || frame.data[0] == nullptr || format->nb_components < 1 ||
        (format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM |
                          AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_FLOAT)) !=
            0) {
        return std::nullopt;
    }
    const AVComponentDescriptor& luma = format->comp[0];
    const int bytes = luma.depth > 8 ? 2 : 1;
    // Samples must lie side by side from the start of the first plane. Packed YUYV fails here: its
    // 8-bit luma samples are 2 bytes apart.
    if (luma.plane != 0 || luma.offset != 0 || luma.step != bytes) return std::nullopt;
    // The pointer leads into frame_, so it holds only until the next frame is decoded. The shift
    // counts towards the bits because samples are read unshifted: P010 keeps 10 bits shifted up by
    // 6 and reports 16, planar 10-bit formats report 10.
    return LumaPlane{frame.data[0], frame.linesize[0],      frame.width, frame.height,
                     bytes,         luma.depth + luma.shift};
}

}  // namespace raze::scene_detect
