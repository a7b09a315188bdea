#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "aaf/ab_regions.h"
#include "base/config.h"
#include "base/timing.h"
#include "errors/errors.h"

namespace raze::aaf {

void PrintTo(const Region& r, std::ostream* os)
{
    *os << (r.is_gap ? "gap[" : "clip[") << r.start << ", " << r.end << ")";
}

namespace {

using base::Edit;

Edit hard(std::int64_t frame)
{
    return {frame, frame, "hard", std::nullopt};
}

Edit dissolve(std::int64_t from, std::int64_t to)
{
    return {from, to, "dissolve", std::nullopt};
}

Region clip(std::int64_t start, std::int64_t end)
{
    return {start, end, false};
}

Region gap(std::int64_t start, std::int64_t end)
{
    return {start, end, true};
}

struct LayoutCase {
    std::string name;
    std::vector<Edit> edits;
    std::int64_t total_samples;
    int overlap;
    std::string_view label;
    RegionList a;
    RegionList b;
};

// The flag never changes a layout, so every case runs with both values.
void expect_layouts(const std::vector<LayoutCase>& cases)
{
    for (const LayoutCase& c : cases) {
        for (const bool drop_frame : {false, true}) {
            const auto [a, b] =
                _build_ab_regions(c.edits, c.total_samples, c.overlap, c.label, drop_frame);
            EXPECT_EQ(a, c.a) << c.name;
            EXPECT_EQ(b, c.b) << c.name;
        }
    }
}

// "24" has 2000 samples a frame; 200 frames are 400000 samples.
TEST(AbRegions, DocumentedLayouts)
{
    const std::vector<LayoutCase> cases{
        {"two hard cuts",
         {hard(48), hard(96)},
         400000,
         2,
         "24",
         {clip(0, 98000), gap(98000, 190000), clip(190000, 400000)},
         {gap(0, 94000), clip(94000, 194000), gap(194000, 400000)}},
        {"dissolve, any overlap",
         {dissolve(100, 124)},
         400000,
         5,
         "24",
         {clip(0, 248000), gap(248000, 400000)},
         {gap(0, 200000), clip(200000, 400000)}},
        {"no edits", {}, 400000, 2, "24", {clip(0, 400000)}, {gap(0, 400000)}},
        {"empty picture", {}, 0, 2, "24", {clip(0, 0)}, {}},
        {"no overlap",
         {hard(48), dissolve(100, 124)},
         400000,
         0,
         "24",
         {clip(0, 96000), gap(96000, 200000), clip(200000, 400000)},
         {gap(0, 96000), clip(96000, 248000), gap(248000, 400000)}},
        {"29.97, three frames",
         {hard(100)},
         480480,
         3,
         "29.97 NDF",
         {clip(0, 162562), gap(162562, 480480)},
         {gap(0, 157758), clip(157758, 480480)}},
        {"handle clamped at the start",
         {hard(1)},
         400000,
         4,
         "24",
         {clip(0, 6000), gap(6000, 400000)},
         {clip(0, 400000)}},
        {"handle clamped at the end",
         {hard(199)},
         400000,
         4,
         "24",
         {clip(0, 400000)},
         {gap(0, 394000), clip(394000, 400000)}},
        {"shot exactly as long as its handles",
         {hard(48), hard(50)},
         400000,
         2,
         "24",
         {clip(0, 98000), clip(98000, 400000)},
         {gap(0, 94000), clip(94000, 102000), gap(102000, 400000)}},
    };
    expect_layouts(cases);
}

// A shot shorter than the handles reaching into it: the two clips around it
// on the other track meet at the midpoint of the span they share, which is
// the middle of the short shot when both ends are hard cuts; halves go to the
// even sample.
TEST(AbRegions, ClipsOverlappingOnOneTrackMeetHalfway)
{
    const std::vector<LayoutCase> cases{
        {"one-frame shot, N = 2",
         {hard(48), hard(49), hard(96)},
         400000,
         2,
         "24",
         {clip(0, 97000), clip(97000, 194000), gap(194000, 400000)},
         {gap(0, 94000), clip(94000, 100000), gap(100000, 190000), clip(190000, 400000)}},
        // At 29.97 a one-frame shot can be 1601 samples against 2h = 1602: the
        // shared sample splits at x.5, rounded to the even neighbour.
        {"29.97, half rounds down",
         {hard(1), hard(2)},
         480480,
         1,
         "29.97 DF",
         {clip(0, 2402), clip(2402, 480480)},
         {gap(0, 801), clip(801, 4004), gap(4004, 480480)}},
        {"29.97, half rounds up",
         {hard(3), hard(4)},
         480480,
         1,
         "29.97 NDF",
         {clip(0, 5606), clip(5606, 480480)},
         {gap(0, 4004), clip(4004, 7207), gap(7207, 480480)}},
        {"hard cut then a dissolve one frame later",
         {hard(48), dissolve(49, 60)},
         400000,
         4,
         "24",
         {clip(0, 99000), clip(99000, 400000)},
         {gap(0, 92000), clip(92000, 120000), gap(120000, 400000)}},
    };
    expect_layouts(cases);
}

TEST(AbRegions, EditsPastTheEndStayInsideThePicture)
{
    const std::vector<LayoutCase> cases{
        // Cut at 250 of a 200-frame picture: the shots after it are not in the
        // picture and get no clip.
        {"hard cuts past the end",
         {hard(150), hard(250), hard(300)},
         400000,
         2,
         "24",
         {clip(0, 302000), gap(302000, 400000)},
         {gap(0, 298000), clip(298000, 400000)}},
        // The incoming handle still reaches back into the picture.
        {"cut just past the end",
         {hard(201)},
         400000,
         4,
         "24",
         {clip(0, 400000)},
         {gap(0, 398000), clip(398000, 400000)}},
        {"dissolve starting past the end",
         {dissolve(210, 230)},
         400000,
         2,
         "24",
         {clip(0, 400000)},
         {gap(0, 400000)}},
        {"dissolve running past the end",
         {dissolve(190, 230)},
         400000,
         2,
         "24",
         {clip(0, 400000)},
         {gap(0, 380000), clip(380000, 400000)}},
        {"empty picture with edits", {hard(10), dissolve(20, 30)}, 0, 2, "24", {clip(0, 0)}, {}},
    };
    expect_layouts(cases);
}

TEST(AbRegions, Failures)
{
    EXPECT_THROW(_build_ab_regions({hard(10)}, 400000, 2, "59.94", false), LookupError);
    EXPECT_THROW(_build_ab_regions({}, -1, 2, "24", false), InvalidValueError);
    EXPECT_THROW(_build_ab_regions({hard(10)}, 400000, -1, "24", false), InvalidValueError);
}

// --- random edit lists -----------------------------------------------------

// Tiles [0, total) with non-negative lengths, non-empty gaps, and never two
// gaps side by side.
void expect_tiles(const RegionList& regions, std::int64_t total, const std::string& what)
{
    std::int64_t cursor = 0;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const Region& r = regions[i];
        ASSERT_EQ(r.start, cursor) << what << " region " << i;
        ASSERT_GE(r.length(), r.is_gap ? 1 : 0) << what << " region " << i;
        ASSERT_FALSE(i > 0 && r.is_gap && regions[i - 1].is_gap) << what << " region " << i;
        cursor = r.end;
    }
    ASSERT_EQ(cursor, total) << what;
}

bool has_clip(const RegionList& regions, auto&& match)
{
    return std::any_of(regions.begin(), regions.end(),
                       [&](const Region& r) { return !r.is_gap && match(r); });
}

TEST(AbRegions, RandomEditListsTileBothTracks)
{
    std::mt19937 random(7);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<Edit> edits;
        std::int64_t frame = 0;
        const int count = pick(0, 40);
        for (int e = 0; e < count; ++e) {
            // Mostly short shots, where handles collide, and some long ones.
            frame += pick(0, 3) == 0 ? pick(20, 400) : pick(e == 0 ? 1 : 0, 8);
            if (pick(0, 3) == 0) {
                const std::int64_t to = frame + pick(1, 30);
                edits.push_back(dissolve(frame, to));
                frame = to;
            } else {
                edits.push_back(hard(frame));
            }
        }
        // A quarter of the pictures end before their last edits.
        const std::int64_t frames =
            pick(0, 3) == 0 ? pick(0, static_cast<int>(frame)) : frame + pick(0, 200);
        for (const auto& [label, rate] : base::FPS_RATES) {
            const std::int64_t total = base::frames_to_samples(frames, label);
            const auto s = [&](std::int64_t f) { return base::frames_to_samples(f, label); };
            for (const int overlap : base::OVERLAP_CHOICES) {
                const std::string what = "round " + std::to_string(round) + " at " +
                                         std::string(label) + ", N = " + std::to_string(overlap);
                const auto [a, b] = _build_ab_regions(edits, total, overlap, label, false);
                expect_tiles(a, total, what + ", track A");
                expect_tiles(b, total, what + ", track B");
                if (HasFatalFailure()) return;

                // A hard cut whose shots are long enough for the handles
                // reaching into them overlaps by exactly 2h, centred on it.
                const std::int64_t h = base::frames_to_samples(base::FrameCount(overlap, 2), label);
                const auto handle = [&](std::size_t j) {
                    return j < edits.size() && edits[j].kind == "hard" ? h : 0;
                };
                for (std::size_t j = 0; j < edits.size(); ++j) {
                    if (edits[j].kind != "hard") continue;
                    const std::int64_t p = s(edits[j].start_frame);
                    const std::int64_t shot_start = j == 0 ? 0 : s(edits[j - 1].end_frame);
                    const std::int64_t next_end =
                        j + 1 == edits.size() ? total : s(edits[j + 1].start_frame);
                    if (p - shot_start < h + (j == 0 ? 0 : handle(j - 1)) ||
                        next_end - p < h + handle(j + 1) || p >= total || p + h > total) {
                        continue;
                    }
                    const RegionList& out = j % 2 == 0 ? a : b;
                    const RegionList& in = j % 2 == 0 ? b : a;
                    EXPECT_TRUE(has_clip(
                        out, [&](const Region& r) { return r.end == p + h && r.start <= p - h; }))
                        << what << ", cut " << j;
                    EXPECT_TRUE(has_clip(
                        in, [&](const Region& r) { return r.start == p - h && r.end >= p + h; }))
                        << what << ", cut " << j;
                }
            }
        }
        EXPECT_EQ(_build_ab_regions(edits, base::frames_to_samples(frames, "29.97 DF"), 3,
                                    "29.97 DF", true),
                  _build_ab_regions(edits, base::frames_to_samples(frames, "29.97 NDF"), 3,
                                    "29.97 NDF", false));
    }
}

}  // namespace
}  // namespace raze::aaf
