#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/rational.h"
#include "scene_detect/fields.h"
#include "scene_detect/picture.h"
#include "scene_detect/position.h"

extern "C" {
struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;
}

// Decodes a video file into small analysis pictures, one per frame, in
// presentation order.
namespace raze::scene_detect {

// Analysis pictures are reduced by a whole factor to about this width, the
// same for every source size so that the detectors see the same detail from
// SD to UHD: enough for colour and layout statistics, small enough that
// scaling and scoring cost little beside decoding. Never narrower than 64
// pixels unless the source is.
inline constexpr int ANALYSIS_WIDTH = 120;

// How a frame source decodes.
struct DecodeOptions {
    int threads = 0;  // 0 lets the decoder pick one thread per core
    // Skip the in-loop deblocking of H.264 and HEVC, some tenth of their
    // decoding time: pictures reduced to the analysis size show no blocks
    // either way. Off decodes every picture as a player would.
    bool skip_deblocking = true;
    // The pictures' width, reached by dividing the frame's by a whole number.
    int picture_width = ANALYSIS_WIDTH;
    // Fast bilinear scaling, whose aliasing the detectors' area averages do
    // not notice. Off scales bicubic, for pictures that people look at.
    bool fast_scaling = true;
};

// The luma samples of a decoded frame as the decoder left them: `height`
// rows of `width` samples, `linesize` bytes apart, one byte per sample or two
// (native-endian), each below 2^bits (video or full range).
struct LumaPlane {
    const std::uint8_t* data = nullptr;
    int linesize = 0;
    int width = 0;
    int height = 0;
    int bytes_per_sample = 1;
    int bits = 8;
};

class FrameSource {
public:
    // Opens `path` and its best video stream. Throws IoError naming the file
    // and the cause.
    explicit FrameSource(const std::string& path, const DecodeOptions& options = {});
    ~FrameSource();
    FrameSource(const FrameSource&) = delete;
    FrameSource& operator=(const FrameSource&) = delete;

    // The stream's rate; 0/1 when the file reports none.
    base::Rational frame_rate() const { return rate_; }
    // Frames the container promises, when it says; decoding may find more or fewer.
    std::optional<Position> duration() const { return duration_; }
    // The size of the pictures that scale_into() gives.
    int analysis_width() const { return analysis_width_; }
    int analysis_height() const { return analysis_height_; }

    // Decodes the next frame; false once the stream is exhausted. The index of
    // the frame it decoded is frame_index(). Throws IoError when decoding fails.
    bool next_frame();
    std::int64_t frame_index() const { return index_ - 1; }
    // When the frame from the last next_frame() is presented, in time_base()
    // units; nothing when the stream does not say.
    std::optional<std::int64_t> presentation_time() const;
    // True once the file's data ran out or could not be read before the
    // stream's end (a file cut short): next_frame() ended there, after the
    // frames that the data read gave.
    bool ended_early() const { return ended_early_; }
    base::Rational time_base() const { return time_base_; }

    // Seeks to frame `frame` and decodes it, so that frame_index() is `frame`
    // and scale_into() gives the picture that the frame-by-frame pass gives
    // there; next_frame() then goes on from it. False when the video has no
    // such frame. Frames are found by their time stamps, so the stream must
    // have a frame rate.
    bool seek_to(std::int64_t frame);

    // How the frame from the last next_frame() is to be seen: its own flags
    // when it is marked interlaced, otherwise the stream's field order.
    FieldOrder field_order() const;

    // Scales the frame from the last next_frame(), or only one field of it,
    // into `picture` (reusing its storage); a field fills the whole analysis
    // size, as the frame does.
    void scale_into(Picture& picture, std::optional<Field> field = std::nullopt);

    // The luma plane of the frame from the last next_frame(), read in place
    // without scaling; nothing when its pixel format keeps no plain luma plane
    // (RGB, packed or big-endian formats), where scale_into() serves instead.
    std::optional<LumaPlane> luma_plane() const;

private:
    struct Deleters {
        void operator()(AVFormatContext* p) const;
        void operator()(AVCodecContext* p) const;
        void operator()(AVPacket* p) const;
        void operator()(AVFrame* p) const;
        void operator()(SwsContext* p) const;
    };

    [[noreturn]] void fail(const std::string& what, int code) const;
    bool receive();
    void break_off();
    std::int64_t index_of_frame() const;

    std::string path_;
    std::unique_ptr<AVFormatContext, Deleters> format_;
    std::unique_ptr<AVCodecContext, Deleters> codec_;
    std::unique_ptr<AVPacket, Deleters> packet_;
    std::unique_ptr<AVFrame, Deleters> frame_;
    std::unique_ptr<SwsContext, Deleters> scaler_;
    std::array<int, 4> scaler_input_{};  // width, height, format and full range it was made for
    int stream_ = -1;
    bool draining_ = false;
    bool ended_early_ = false;
    bool cut_off_ = false;  // a packet whose data breaks off was read
    std::int64_t index_ = 0;
    base::Rational rate_{0, 1};
    base::Rational time_base_{0, 1};
    FieldOrder stream_field_order_ = FieldOrder::progressive;
    std::optional<Position> duration_;
    int analysis_width_ = 0;
    int analysis_height_ = 0;
    int scaling_ = 0;  // the scaler's SWS_ flags
};

}  // namespace raze::scene_detect
