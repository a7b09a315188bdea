#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "errors/errors.h"
#include "pipeline/cut_detect.h"
#include "pipeline/pass_capture.h"
#include "pipeline/thumbnails.h"
#include "test_support.h"

namespace raze::pipeline {
namespace {

using scene_detect::Picture;

constexpr int WIDTH = 120;
constexpr int HEIGHT = 68;

// A picture of the analysis size with rows padded as the scaler pads them.
Picture picture(const std::function<int(int x, int y, int c)>& pixel)
{
    Picture p;
    p.width = WIDTH;
    p.height = HEIGHT;
    p.stride = 384;
    p.rgb.assign(static_cast<std::size_t>(p.stride * p.height), 0xEE);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            for (int c = 0; c < 3; ++c) {
                p.rgb[static_cast<std::size_t>(y * p.stride + 3 * x + c)] =
                    static_cast<std::uint8_t>(std::clamp(pixel(x, y, c), 0, 255));
            }
        }
    }
    return p;
}

// Shot `shot` of a made-up reel: its own colours, with a bar that moves
// `speed` pixels a frame.
Picture shot(int shot, int frame, int speed = 0)
{
    return picture([=](int x, int y, int c) {
        const bool bar = ((x + frame * speed) / 10) % 4 == 0;
        return (bar ? 200 : 40 + 50 * ((shot + c) % 3)) + (y / 17) * 5;
    });
}

Picture blend(const Picture& a, const Picture& b, double weight)
{
    Picture p = a;
    for (std::size_t i = 0; i < p.rgb.size(); ++i) {
        p.rgb[i] =
            static_cast<std::uint8_t>(std::lround((1 - weight) * a.rgb[i] + weight * b.rgb[i]));
    }
    return p;
}

// The test's own measure of how alike two pictures look at thumbnail size:
// mean difference of the 8x8 block means, 0-255.
double block_distance(const Thumbnail& a, const Picture& b)
{
    double sum = 0.0;
    int cells = 0;
    for (int by = 0; by < HEIGHT; by += 8) {
        for (int bx = 0; bx < WIDTH; bx += 8) {
            for (int c = 0; c < 3; ++c) {
                double ma = 0.0;
                double mb = 0.0;
                int n = 0;
                for (int y = by; y < std::min(by + 8, HEIGHT); ++y) {
                    for (int x = bx; x < std::min(bx + 8, WIDTH); ++x, ++n) {
                        ma += a.rgb[static_cast<std::size_t>((y * WIDTH + x) * 3 + c)];
                        mb += b.rgb[static_cast<std::size_t>(y * b.stride + 3 * x + c)];
                    }
                }
                sum += std::abs(ma - mb) / n;
                ++cells;
            }
        }
    }
    return sum / cells;
}

// A reel of still and moving shots joined by cuts and one dissolve.
std::vector<Picture> reel()
{
    std::vector<Picture> frames;
    for (int f = 0; f < 40; ++f) frames.push_back(shot(0, f));     // still; cut at 40
    for (int f = 0; f < 60; ++f) frames.push_back(shot(1, f, 1));  // a slow pan; cut at 100
    for (int f = 0; f < 30; ++f) frames.push_back(shot(2, f));     // dissolve over 130..149
    for (int f = 0; f < 20; ++f) frames.push_back(blend(shot(2, 0), shot(0, 0), (f + 1) / 21.0));
    for (int f = 0; f < 30; ++f) frames.push_back(shot(0, 0));
    return frames;
}

TEST(ThumbnailStore, EveryFrameHasAPictureThatLooksLikeItAndCutsAreExact)
{
    const auto frames = reel();
    ThumbnailStore store;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        store.add(static_cast<std::int64_t>(f), frames[f]);
    }
    for (std::int64_t f = 0; f < static_cast<std::int64_t>(frames.size()); ++f) {
        const auto found = store.find(f);
        ASSERT_TRUE(found) << f;
        EXPECT_LE(found->frame, f);
        EXPECT_LE(block_distance(*found->picture, frames[static_cast<std::size_t>(f)]),
                  store.tolerance())
            << "frame " << f;
    }
    for (std::int64_t cut : {40, 100}) {
        EXPECT_EQ(store.find(cut - 1)->frame, cut - 1) << cut;
        EXPECT_EQ(store.find(cut)->frame, cut) << cut;
    }
    // The still shot costs one picture; the pan and the dissolve some more.
    EXPECT_EQ(store.find(20)->frame, 0);
    EXPECT_LT(store.kept(), frames.size() / 2);
    EXPECT_FALSE(store.find(-1));
    EXPECT_FALSE(store.find(static_cast<std::int64_t>(frames.size())));
}

TEST(ThumbnailStore, StaysWithinItsBudgetByThinning)
{
    // Every frame unlike the one before: without a budget each would be kept.
    const std::size_t picture_bytes = WIDTH * HEIGHT * 3;
    const std::size_t budget = 20 * picture_bytes;
    ThumbnailStore store(budget);
    std::vector<Picture> frames;
    for (int f = 0; f < 400; ++f) {
        frames.push_back(picture([f](int x, int y, int c) {
            return (x * (f % 7 + 1) + y * (f % 5 + 2) + c * 40 + f * 13) % 256;
        }));
        store.add(f, frames.back());
        ASSERT_LE(store.bytes(), budget) << "after frame " << f;
    }
    EXPECT_GT(store.tolerance(), THUMBNAIL_TOLERANCE);
    EXPECT_GE(store.kept(), 5u);  // thinned, not emptied
    for (std::int64_t f = 0; f < 400; ++f) {
        const auto found = store.find(f);
        ASSERT_TRUE(found);
        EXPECT_LE(found->frame, f);
    }
}

TEST(ThumbnailStore, APictureDecodedOnDemandIsThePassPicture)
{
    test::TempDir dir;
    const auto clip = (dir / "pattern.mp4").string();
    test::run_ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=2", "-c:v", "libx264", "-bf", "2", clip});
    // Tolerance 0: every frame that differs at all from the one before is kept.
    PassCapture capture;
    capture.thumbnails = ThumbnailStore(THUMBNAIL_BUDGET, 0.0);
    detect_cuts(clip, 27.0, {}, std::nullopt, &capture);
    for (std::int64_t frame : {0, 17, 49}) {
        const auto kept = capture.thumbnails.find(frame);
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->frame, frame);
        const Thumbnail decoded = decode_thumbnail(clip, frame);
        EXPECT_EQ(decoded.width, kept->picture->width);
        EXPECT_EQ(decoded.height, kept->picture->height);
        EXPECT_TRUE(decoded.rgb == kept->picture->rgb) << frame;
    }
    EXPECT_THROW(decode_thumbnail(clip, 50), InvalidValueError);
    EXPECT_THROW(decode_thumbnail((dir / "missing.mp4").string(), 1), IoError);
}

}  // namespace
}  // namespace raze::pipeline
