#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "errors/errors.h"
#include "scene_detect/scene_detector.h"

namespace raze::scene_detect {
namespace {

// Synthetic analysis pictures, the size the frame source makes of 1080p.
constexpr int WIDTH = 120;
constexpr int HEIGHT = 67;

using Colour = std::array<double, 3>;
// What a shot shows at a point of the picture.
using Look = std::function<Colour(double x, double y)>;

Picture paint(const Look& look)
{
    Picture p;
    p.width = WIDTH;
    p.height = HEIGHT;
    p.stride = WIDTH * 3;
    p.rgb.resize(static_cast<std::size_t>(p.stride * HEIGHT));
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const Colour c = look(x, y);
            for (int i = 0; i < 3; ++i) {
                p.rgb[static_cast<std::size_t>(y * p.stride + 3 * x + i)] =
                    static_cast<std::uint8_t>(
                        std::clamp(std::lround(c[static_cast<std::size_t>(i)]), 0L, 255L));
            }
        }
    }
    return p;
}

// A scene of soft shapes and edges in its own colours, different for each
// seed, endless in every direction so that it can be panned over.
Look scene(int seed)
{
    const double s = seed;
    const Colour tint{40 * std::sin(2.1 * s), 40 * std::sin(2.1 * s + 2.1),
                      40 * std::sin(2.1 * s + 4.2)};
    return [s, tint](double x, double y) {
        const double large =
            std::sin(x / (11.0 + 2 * s) + 0.9 * s) * std::cos(y / (8.0 + s) - 1.7 * s);
        const double fine = std::sin(x / (3.0 + s / 3) + 1.3 * s) * std::cos(y / 4.0 - s);
        const double edge = std::sin(x / (9.0 + s) + y / (13.0 - s / 2) + s) > 0.3 ? 1.0 : -1.0;
        const double level = 128 + 50 * large + 30 * edge + 12 * fine;
        return Colour{level + tint[0], level + tint[1], level + tint[2]};
    };
}

Look moved(const Look& look, double dx, double dy)
{
    return [=](double x, double y) { return look(x + dx, y + dy); };
}

// `level` times the look: 0 is black.
Look dimmed(const Look& look, double level)
{
    return [=](double x, double y) {
        const Colour c = look(x, y);
        return Colour{c[0] * level, c[1] * level, c[2] * level};
    };
}

// The look through a gamma curve: above 1 it darkens the mid-tones.
Look graded(const Look& look, double gamma)
{
    const auto curve = [gamma](double c) {
        return 255 * std::pow(std::clamp(c, 0.0, 255.0) / 255, gamma);
    };
    return [=](double x, double y) {
        const Colour c = look(x, y);
        return Colour{curve(c[0]), curve(c[1]), curve(c[2])};
    };
}

// (1 - w) a + w b, pixel by pixel.
Look blend(const Look& a, const Look& b, double w)
{
    return [=](double x, double y) {
        const Colour p = a(x, y);
        const Colour q = b(x, y);
        return Colour{(1 - w) * p[0] + w * q[0], (1 - w) * p[1] + w * q[1],
                      (1 - w) * p[2] + w * q[2]};
    };
}

// The look with `offset` added to every channel: film flicker.
Look brightened(const Look& look, double offset)
{
    return [=](double x, double y) {
        const Colour c = look(x, y);
        return Colour{c[0] + offset, c[1] + offset, c[2] + offset};
    };
}

// `look` as real frame `real` of archival film: flickering by some 10 levels,
// the camera panning.
Look filmed(const Look& look, int real)
{
    const double flicker = 6 * std::sin(2.9 * real) + 4 * std::sin(1.3 * real + 0.5);
    return brightened(moved(look, 0.6 * real, 0.2 * real), flicker);
}

// Archival film carried at a higher rate: each real frame shown twice. With
// `own_repeats` the film repeats every third frame itself before that, so
// that up to three frames in a row repeat.
Look film(int seed, int frame, bool own_repeats = false)
{
    return filmed(scene(seed), own_repeats ? 2 * (frame / 2) / 3 : frame / 2);
}

// The film from frame `from` on with its left third showing another scene: a
// jump cut within one set-up, something in the picture gone from one frame to
// the next, its change no larger than the flicker's.
Look film_jump(int frame, int from)
{
    const Look changed = [](double x, double y) {
        return x < WIDTH / 3.0 ? scene(5)(x, y) : scene(1)(x, y);
    };
    return filmed(frame < from ? scene(1) : changed, frame / 2);
}

// Archival film with every frame repeated and fresh grain of up to 12 levels in
// each real frame, a dark figure standing in it; from frame `from` on (a jump
// cut within the set-up) the figure stands 30 pixels further on. Over the
// whole picture the jump changes little more than the grain and the flicker
// do; in the cells around the figure it changes the picture's shape.
Look grainy_film_jump(int frame, int from)
{
    const int real = frame / 2;
    const double figure_x = frame < from ? 30 : 60;
    const Look grained = [=](double x, double y) {
        const auto bits = static_cast<unsigned>(x) * 73856093u ^
                          static_cast<unsigned>(y) * 19349663u ^
                          static_cast<unsigned>(real) * 83492791u;
        const double grain = static_cast<double>((bits * 2654435761u >> 16) % 25) - 12;
        const bool figure = std::abs(x - figure_x) < 4 && std::abs(y - 34) < 12;
        const double level = figure ? 40 + grain : scene(1)(x, y)[0] + grain;
        return Colour{level, level, level};
    };
    return filmed(grained, real);
}

// Grey bars moved `dx` pixels; `regraded` gives them other greys in the same
// order, each moved its own way, as recolouring bars of a test pattern does.
Look bars(double dx, bool regraded)
{
    return [=](double x, double) {
        constexpr std::array<double, 6> GREYS = {40, 80, 120, 160, 200, 240};
        constexpr std::array<double, 6> REGRADED = {50, 60, 140, 150, 225, 235};
        const auto bar = static_cast<std::size_t>(std::floor((x + dx) / 20.0)) % GREYS.size();
        const double level = regraded ? REGRADED[bar] : GREYS[bar];
        return Colour{level, level, level};
    };
}

// Fresh black and white noise in every frame (snow, a cellular automaton):
// the whole frame changes, its statistics do not.
Look snow(int frame)
{
    return [frame](double x, double y) {
        const auto bits = static_cast<unsigned>(x) * 73856093u ^
                          static_cast<unsigned>(y) * 19349663u ^
                          static_cast<unsigned>(frame) * 83492791u;
        const double level = (bits * 2654435761u >> 16) % 2 ? 230.0 : 25.0;
        return Colour{level, level, level};
    };
}

// A cloud of rising bubbles in front of `look`, thinning from `from` to none
// of the picture between frames `first` and `last`: the picture clears
// pixel by pixel, never a blend.
Look clearing(const Look& look, int frame, int first, int last, double from)
{
    const double density = from * std::clamp((last - frame) / double(last - first), 0.0, 1.0);
    return [=](double x, double y) {
        const auto bits = static_cast<unsigned>(x / 3) * 73856093u ^
                          static_cast<unsigned>((y + 2 * frame) / 3) * 19349663u;
        const double chance = (bits * 2654435761u >> 8) % 1000 / 1000.0;
        return chance < density ? Colour{225, 235, 240} : look(x, y);
    };
}

// A shot whose subject jerks once: one block of the picture moves 10 pixels
// in one frame, among moves of one pixel, over a still background.
Look jerking(int frame)
{
    const double shift = frame < 20 ? frame : frame + 10;
    return [shift](double x, double y) {
        const bool subject = x >= 30 + shift && x < 70 + shift && y >= 15 && y < 55;
        return subject ? scene(7)(x - shift, y) : scene(8)(x, y);
    };
}

// A locked-off shot of a subject drifting half a pixel a frame over a still
// background; from frame `from` on (a jump cut within the set-up) it stands
// 14 pixels further on, turned: its own shapes moved.
Look posing(int frame, int from)
{
    const bool jumped = frame >= from;
    const double shift = 0.5 * frame + (jumped ? 14 : 0);
    const Look subject = jumped ? scene(9) : scene(7);
    return [=](double x, double y) {
        const bool inside = x >= 20 + shift && x < 50 + shift && y >= 12 && y < 52;
        return inside ? subject(x - shift, y) : scene(8)(x, y);
    };
}

// A handheld shot: a subject before a background, the camera drifting half a
// pixel a frame and shaking by under a pixel; from frame `from` on the camera
// has jolted `jolt` pixels (the subject, nearer, moves half as far). Every
// part of the picture is a moved part of the frame before.
Look jolting(int frame, int from, double jolt)
{
    const double x_shift = 0.5 * frame + 0.8 * std::sin(1.7 * frame) + (frame >= from ? jolt : 0);
    const double y_shift = 0.6 * std::cos(1.3 * frame);
    return [=](double x, double y) {
        const bool subject = x >= 40 && x < 80 && y >= 10 && y < 60;
        return subject ? scene(7)(x + 0.5 * x_shift, y + y_shift)
                       : scene(8)(x + x_shift, y + y_shift);
    };
}

// Blocks of 6 pixels in random shades of one hue, new in every frame (a
// cellular pattern, leaves in wind): unlike snow, other tones and colours.
Look boiling(int frame)
{
    return [frame](double x, double y) {
        const auto bits = static_cast<unsigned>(x / 6) * 83492791u ^
                          static_cast<unsigned>(y / 6) * 73856093u ^
                          static_cast<unsigned>(frame) * 19349663u;
        const double level = 60 + static_cast<double>((bits * 2654435761u >> 12) % 120);
        return Colour{0.5 * level, level, 0.8 * level};
    };
}

// Blades of grass in clumps, the same every 60 pixels across.
const Look GRASS = [](double x, double y) {
    const double pi = 3.14159265358979;
    const double level = 120 + 40 * std::sin(2 * pi * x / 60) +
                         30 * std::sin(2 * pi * x / 15) * (0.7 + 0.3 * std::cos(y / 5));
    return Colour{0.6 * level, level, 0.5 * level};
};

// The look blurred along x over `span` pixels, as motion blurs it.
Look blurred(const Look& look, double span)
{
    return [look, span](double x, double y) {
        Colour sum{};
        constexpr int TAPS = 17;
        for (int k = 0; k < TAPS; ++k) {
            const Colour c = look(x + span * (k / (TAPS - 1.0) - 0.5), y);
            for (std::size_t i = 0; i < 3; ++i) sum[i] += c[i] / TAPS;
        }
        return sum;
    };
}

// A slow pan over grass that whips `fast` pixels a frame for frames `first` to
// `last`, those frames blurred along the motion: the blur washes the tones
// out, and they come back when the pan slows.
Look whipping(int frame, int first, int last, double fast)
{
    const int whipped = std::clamp(frame - first + 1, 0, last - first + 1);
    const Look look = moved(GRASS, 0.5 * frame + fast * whipped, 0);
    if (frame < first || frame > last) return look;
    return blurred(look, 4 * fast);
}

// Fine, irregular dark and light grain (wood, say) over bands that change
// only downwards: a sideways shift or blur leaves each cell's mean in place.
const Look GRAIN = [](double x, double y) {
    const double grain = std::sin(x * 0.6 + 2 * std::sin(y / 4)) +
                         std::sin(x * 1.37 + y / 7 + 1.7) + std::sin(x * 0.29 - y / 5);
    const double level = 110 + 40 * std::cos(y / 9) + (grain > 0 ? 45 : -45);
    return Colour{level, 0.8 * level, 0.6 * level};
};

// Grain held still, then from frame `first` on panned `fast` pixels a frame
// and blurred along the motion; the blur sets in a frame before the picture
// moves, narrowing the tones at once while the layout stays.
Look rushing(int frame, int first, double fast)
{
    const Look look = moved(GRAIN, fast * std::max(0, frame - first), 0);
    return frame < first ? look : blurred(look, 3);
}

// The look with a caption from frame `from` on: a line of white letters in
// the lower third.
Look captioned(const Look& look, int frame, int from)
{
    return [=](double x, double y) {
        const bool letter = frame >= from && x >= 25 && x < 95 && y >= 48 && y < 58 &&
                            (static_cast<int>(x) % 7 < 4 || static_cast<int>(y) % 5 == 0);
        return letter ? Colour{245, 245, 245} : look(x, y);
    };
}

// A screen recording: a plain grey ground with a talking head (fine grain
// for its features) in a box in its top-left corner, the head drifting a
// fifth of a pixel a frame; from frame `from` on (a jump cut within the
// set-up) it is further on, and with `caption` a caption appears at the same
// frame. The box reaches to (`right`, `bottom`). The whole picture changes by
// less than the caption alone; the box's patches change many times more than
// they did before, with as much fine detail after as before.
Look boxed_head(int frame, int from, bool caption, int right, int bottom)
{
    const bool jumped = frame >= from;
    const Look head = moved(GRAIN, 0.2 * frame + (jumped ? 6 : 0), jumped ? 3 : 0);
    const Look screen = [=](double x, double y) {
        const bool inside = x >= 6 && x < right && y >= 6 && y < bottom;
        return inside ? head(x, y) : Colour{170 - 0.3 * x, 170 - 0.3 * x, 175 - 0.3 * x};
    };
    return caption ? captioned(screen, frame, from) : screen;
}

// The look under a burnt-in timecode window: a black box at the bottom with
// white figures that change with the frame.
Look with_timecode(const Look& look, int frame)
{
    return [=](double x, double y) {
        if (x < 47 || x >= 73 || y < 54 || y >= 66) return look(x, y);
        const int figure = (static_cast<int>(x) - 47) / 4;
        const bool lit = (static_cast<int>(x + y) + figure + frame) % 2 == 0 && y > 55 && y < 64;
        return lit ? Colour{235, 235, 235} : Colour{0, 0, 0};
    };
}

const Look WHITE = [](double, double) { return Colour{250, 250, 250}; };

// A clip as a function of the frame index, and its length.
struct Clip {
    std::function<Look(int frame)> look;
    int frames;
};

// Shot `a` (seed) for `before` frames, a `length`-frame dissolve in which
// frame j is j / (length + 1) of the way, then shot `b` to `frames`.
Clip dissolve(int before, int length, int frames, const std::function<Look(int)>& a,
              const std::function<Look(int)>& b)
{
    return {[=](int i) {
                if (i < before) return a(i);
                if (i >= before + length) return b(i);
                return blend(a(i), b(i), (i - before + 1.0) / (length + 1.0));
            },
            frames};
}

std::function<Look(int)> still(int seed)
{
    return [look = scene(seed)](int) { return look; };
}

// Shot `seed` panned by (dx, dy) pixels a frame.
std::function<Look(int)> panning(int seed, double dx, double dy)
{
    return [look = scene(seed), dx, dy](int i) { return moved(look, dx * i, dy * i); };
}

// Shot `seed` zoomed in by `rate` of its size a frame, about the picture's centre.
std::function<Look(int)> zooming(int seed, double rate)
{
    return [look = scene(seed), rate](int i) {
        const double scale = 1.0 / (1.0 + rate * i);
        return [=](double x, double y) {
            return look(WIDTH / 2.0 + (x - WIDTH / 2.0) * scale,
                        HEIGHT / 2.0 + (y - HEIGHT / 2.0) * scale);
        };
    };
}

// The scenes of a clip, and what the pass kept.
struct Detection {
    SceneList scenes;
    DetectionRecord record;
};

Detection detect(const Clip& clip)
{
    SceneDetector run;
    run.add_content_detector();
    run.add_adaptive_detector();
    for (int i = 0; i < clip.frames; ++i) run.push(paint(clip.look(i)));
    SceneList scenes = run.finish();
    return {std::move(scenes), run.record()};
}

SceneList scenes(std::initializer_list<std::pair<std::int64_t, std::int64_t>> spans)
{
    SceneList list;
    for (auto [start, end] : spans) list.emplace_back(FrameTime(start), FrameTime(end));
    return list;
}

std::string text(const SceneList& list)
{
    std::string out;
    for (const auto& [start, end] : list) {
        out += "(" + std::to_string(std::get<FrameTime>(start).frame_count()) + ", " +
               std::to_string(std::get<FrameTime>(end).frame_count()) + ") ";
    }
    return out;
}

struct Row {
    std::string name;
    Clip clip;
    SceneList expected;
};

// Each row is also decided again from the scores the pass kept, which at
// sensitivity 1 must give the same scenes.
TEST(SceneDetector, SyntheticSequences)
{
    const std::vector<Row> rows = {
        {"hard cut between stills",
         {[](int i) { return scene(i < 30 ? 1 : 2); }, 60},
         scenes({{0, 30}, {30, 60}})},
        {"hard cuts between pans, one onto a 6-frame shot",
         {[](int i) {
              return i < 30   ? panning(1, 1.5, 0)(i)
                     : i < 36 ? panning(2, 0, 1)(i)
                              : panning(3, -2, 0.5)(i);
          },
          70},
         scenes({{0, 30}, {30, 36}, {36, 70}})},
        {"cuts around a 6-frame shot between stills",
         {[](int i) { return scene(i < 30   ? 1
                                   : i < 36 ? 2
                                            : 3); }, 60},
         scenes({{0, 30}, {30, 36}, {36, 60}})},
        {"a two-frame flash inside a shot",
         {[](int i) { return i == 20 || i == 21 ? WHITE : scene(1); }, 50},
         scenes({{0, 50}})},
        {"a steady pan", {panning(4, 2, 0.5), 80}, scenes({{0, 80}})},
        // The ramp of the grid and the dip of the fine detail follow a
        // dissolve's; the standardised pictures hardly change.
        {"a light dimming to half over 20 frames of a slow drift, and coming back over 12",
         {[](int i) {
              const double level = i < 20   ? 1.0
                                   : i < 40 ? 1.0 - 0.5 * (i - 20) / 20.0
                                   : i < 60 ? 0.5
                                   : i < 72 ? 0.5 + 0.5 * (i - 60) / 12.0
                                            : 1.0;
              return dimmed(panning(4, 0.2, 0)(i), level);
          },
          90},
         scenes({{0, 90}})},
        // The grid ramps exactly, as through a dissolve, but the fine detail
        // dims with the light and stays down.
        {"a light dimming to 55 % over 26 frames of a slow zoom, and staying there",
         {[](int i) {
              const double level = 1.0 - 0.45 * std::clamp((i - 20) / 26.0, 0.0, 1.0);
              return dimmed(zooming(2, 0.004)(i), level);
          },
          80},
         scenes({{0, 80}})},
        {"a 6-frame dissolve", dissolve(30, 6, 70, still(1), still(2)),
         scenes({{0, 30}, {36, 70}})},
        {"a 12-frame dissolve", dissolve(30, 12, 80, still(3), still(5)),
         scenes({{0, 30}, {42, 80}})},
        {"a 30-frame dissolve", dissolve(30, 30, 100, still(2), still(6)),
         scenes({{0, 30}, {60, 100}})},
        // The light's step back down is no cut, but no more part of the
        // dissolve's ramp than a cut would be.
        {"a 20-frame dissolve three frames after a light switched off, over slow pans",
         [] {
             const Clip clip = dissolve(30, 20, 90, panning(1, 0.3, 0), panning(2, -0.3, 0.1));
             return Clip{[look = clip.look](int i) {
                             return i >= 12 && i < 27 ? dimmed(look(i), 1.4) : look(i);
                         },
                         90};
         }(),
         scenes({{0, 30}, {50, 90}})},
        {"a 24-frame dissolve two frames after a flash",
         [] {
             Clip clip = dissolve(40, 24, 100, still(1), still(2));
             clip.look = [look = clip.look](int i) { return i == 36 || i == 37 ? WHITE : look(i); };
             return clip;
         }(),
         scenes({{0, 40}, {64, 100}})},
        {"a dip to black",
         {[](int i) {
              if (i < 30) return scene(1);
              if (i < 38) return dimmed(scene(1), 1 - (i - 29) / 9.0);
              if (i < 40) return dimmed(scene(1), 0);
              if (i < 48) return dimmed(scene(2), (i - 39) / 9.0);
              return scene(2);
          },
          80},
         scenes({{0, 30}, {48, 80}})},
        {"fades from black at the head and to black at the tail",
         {[](int i) {
              if (i < 10) return dimmed(scene(1), (i + 1) / 11.0);
              if (i < 50) return scene(1);
              return dimmed(scene(1), 1 - (i - 49) / 11.0);
          },
          60},
         scenes({{0, 60}})},
        {"a fade in, a flash, a dip and a fade out, on flat and chequered pictures",
         {[](int i) {
              const Look a = [](double x, double) { return Colour{60 + 2 * x, 40, 40}; };
              const Look b = [](double x, double y) {
                  return Colour{70, 70, (int(x) / 8 + int(y) / 8) % 2 ? 220.0 : 90.0};
              };
              if (i < 10) return dimmed(a, (i + 1) / 11.0);
              if (i == 20 || i == 21) return WHITE;
              if (i < 40) return a;
              if (i < 48) return dimmed(a, 1 - (i - 39) / 9.0);
              if (i < 50) return dimmed(a, 0);
              if (i < 58) return dimmed(b, (i - 49) / 9.0);
              if (i < 90) return b;
              return dimmed(b, 1 - (i - 89) / 11.0);
          },
          100},
         scenes({{0, 40}, {58, 100}})},
        {"film with every frame repeated, flickering, and a cut",
         {[](int i) { return i < 40 ? film(1, i) : film(2, i); }, 80},
         scenes({{0, 40}, {40, 80}})},
        {"cuts into and out of a shot whose whole frame changes every frame",
         {[](int i) { return i < 30   ? scene(1)
                             : i < 60 ? snow(i)
                                      : scene(2); }, 90},
         scenes({{0, 30}, {30, 60}, {60, 90}})},
        {"a subject jerking in one frame", {jerking, 40}, scenes({{0, 40}})},
        {"a fade to black and held black under a burnt-in timecode, after a cut",
         {[](int i) {
              const Look picture = i < 20   ? scene(2)
                                   : i < 50 ? scene(1)
                                   : i < 70 ? dimmed(scene(1), 1 - (i - 49) / 21.0)
                                            : dimmed(scene(1), 0);
              return with_timecode(picture, i);
          },
          90},
         scenes({{0, 20}, {20, 90}})},
        {"film with a compound cadence (its own repeats shown twice) and a cut",
         {[](int i) { return film(i < 48 ? 1 : 2, i, true); }, 96},
         scenes({{0, 48}, {48, 96}})},
        // Three burnt-out frames of the film are six frames at the video's
        // rate, farther than flash_reach; counted in frames that change, they
        // are three.
        {"a flash of three film frames in film with every frame repeated",
         {[](int i) { return i >= 20 && i < 26 ? brightened(film(1, i), 150) : film(1, i); }, 60},
         scenes({{0, 60}})},
        // Over pans the faintest blend steps (1/25) at either end of a
        // dissolve are lost in the motion on the grid; the dip of the fine
        // detail keeps them: bounds within a frame.
        {"a 24-frame dissolve between two slow pans",
         dissolve(30, 24, 100, panning(1, 0.5, 0), panning(2, -0.4, 0.2)),
         scenes({{0, 30}, {54, 100}})},
        {"two 24-frame dissolves over pans, five frames of the middle shot between them",
         [] {
             const Clip second = dissolve(59, 24, 120, panning(2, -0.4, 0.2), panning(3, 0.4, 0.1));
             return dissolve(30, 24, 120, panning(1, 0.5, 0), second.look);
         }(),
         scenes({{0, 30}, {53, 59}, {82, 120}})},
        {"bubbles thinning out over 30 frames to show the scene behind",
         {[](int i) { return clearing(scene(4), i, 20, 50, 0.8); }, 70},
         scenes({{0, 70}})},
        {"a whip pan: six fast, blurred frames in a slow pan",
         {[](int i) { return whipping(i, 25, 30, 10); }, 60},
         scenes({{0, 60}})},
        {"a still that starts a fast, blurred pan",
         {[](int i) { return rushing(i, 30, 7); }, 60},
         scenes({{0, 60}})},
        {"a caption appearing over a slow pan",
         {[](int i) { return captioned(panning(3, 0.3, 0)(i), i, 30); }, 60},
         scenes({{0, 60}})},
        {"a jump cut in flickering film with every frame repeated",
         {[](int i) { return film_jump(i, 40); }, 80},
         scenes({{0, 40}, {40, 80}})},
        // Each frame of the fast pan changes by four fifths of the cut's change.
        {"a cut out of a pan moving a tenth of the width a frame into a slow one",
         {[](int i) { return i < 30 ? panning(1, 11, 2.75)(i) : panning(4, 0.5, 0)(i); }, 60},
         scenes({{0, 30}, {30, 60}})},
        {"a jump cut in a still set-up: the subject further on and turned",
         {[](int i) { return posing(i, 30); }, 60},
         scenes({{0, 30}, {30, 60}})},
        {"a jump cut of a talking head in a corner box, a caption appearing with it",
         {[](int i) { return boxed_head(i, 30, true, 30, 24); }, 60},
         scenes({{0, 30}, {30, 60}})},
        // Its replaced patches change the picture by less than adaptive_floor.
        {"a jump cut of a talking head in a small corner box of a still screen",
         {[](int i) { return boxed_head(i, 30, false, 16, 15); }, 60},
         scenes({{0, 30}, {30, 60}})},
        {"a caption appearing over a still shot of fine grain",
         {[](int i) { return captioned(GRAIN, i, 30); }, 60},
         scenes({{0, 60}})},
        {"a caption appearing and leaving over a still shot",
         {[](int i) { return i < 40 ? captioned(scene(2), i, 20) : scene(2); }, 60},
         scenes({{0, 60}})},
        // Matched tone for tone, the bars' levels meet: no curve of the light
        // moves them so.
        {"a cut from moving grey bars to the same bars in other greys",
         {[](int i) { return bars(120 + 2 * i, i >= 30); }, 60},
         scenes({{0, 30}, {30, 60}})},
        {"a cut between two patterns whose whole frame changes every frame",
         {[](int i) { return i < 30 ? snow(i) : boiling(i); }, 60},
         scenes({{0, 30}, {30, 60}})},
        {"a jump cut in grainy flickering film: a figure further on",
         {[](int i) { return grainy_film_jump(i, 40); }, 80},
         scenes({{0, 40}, {40, 80}})},
        {"a handheld camera jolting three pixels in one frame",
         {[](int i) { return jolting(i, 30, 3); }, 60},
         scenes({{0, 60}})},
        {"a jump cut: the same scene, its shapes moved",
         {[](int i) { return i < 30 ? scene(1) : moved(scene(1), 9, 4); }, 60},
         scenes({{0, 30}, {30, 60}})},
        // Both sides move as much over 15 frames as the blend changes: the
        // grid ramp's faint ends are lost in the motion, the fine detail's
        // dip is not. The jolt stands out from the calm blend around it as a
        // cut would, yet is no cut.
        {"a 60-frame dissolve between two slow pans",
         dissolve(30, 60, 130, panning(1, 0.5, 0), panning(2, -0.4, 0.2)),
         scenes({{0, 30}, {90, 130}})},
        // Faster pans: over its window the grid ramp ends some 20 frames
        // early, the dissolve found only as far as its middle.
        {"a 60-frame dissolve between pans moving about as fast as it blends",
         dissolve(30, 60, 130, panning(1, 0.7, 0), panning(2, -0.55, 0.3)),
         scenes({{0, 30}, {90, 130}})},
        // The jolt boxed the dissolve's fit in on one side; the dip of the
        // fine detail fits across it.
        {"a 60-frame dissolve between pans, the incoming camera jolting in its middle",
         dissolve(30, 60, 130, panning(1, 0.5, 0),
                  [](int i) { return moved(panning(2, -0.4, 0.2)(i), i < 62 ? 0 : 12, 0); }),
         scenes({{0, 30}, {90, 130}})},
        // Cuts close beside a dissolve: its middle shows at no wide
        // half-width, and the dip's fit must not take the cuts in.
        {"a 40-frame dissolve between pans, cuts 10 frames before and 6 after",
         [] {
             const Clip middle = dissolve(30, 40, 110, panning(1, 0.6, 0), panning(2, -0.5, 0.2));
             return Clip{[look = middle.look](int i) {
                             return i < 20   ? panning(3, 0.4, 0.3)(i)
                                    : i < 76 ? look(i)
                                             : panning(4, -0.3, 0)(i);
                         },
                         110};
         }(),
         scenes({{0, 20}, {20, 30}, {69, 76}, {76, 110}})},
    };
    for (const Row& row : rows) {
        const Detection found = detect(row.clip);
        EXPECT_EQ(text(found.scenes), text(row.expected)) << row.name;
        EXPECT_EQ(text(scenes_at_sensitivity(found.record, 1.0)), text(found.scenes)) << row.name;
        EXPECT_EQ(found.record.frames.size(), static_cast<std::size_t>(row.clip.frames));
    }
}

// Where a veto rules out a cut, the near miss the pass keeps names that veto:
// a caption and a subject moving are told apart by what changed in the
// quarter of the picture, not by the concentration alone.
TEST(SceneDetector, ANearMissNamesTheVetoThatRuledItOut)
{
    struct VetoRow {
        std::string name;
        Clip clip;
        std::int64_t frame;
        NearMissKind why;
    };
    const std::vector<VetoRow> rows = {
        {"a subject jerking in one frame", {jerking, 40}, 20, NearMissKind::motion},
        {"a caption appearing over a still shot",
         {[](int i) { return captioned(scene(2), i, 20); }, 40},
         20,
         NearMissKind::caption},
        {"two white frames in a still shot",
         {[](int i) { return i == 20 || i == 21 ? WHITE : scene(3); }, 40},
         20,
         NearMissKind::flash},
        {"a light switched on over a pan: its exposure steps up in one frame",
         {[](int i) { return dimmed(panning(4, 1, 0)(i), i < 20 ? 0.7 : 1.0); }, 40},
         20,
         NearMissKind::exposure},
        // Grain that changes every frame stays after the whole picture's move
        // is taken out, as a real shot's motion and noise do.
        {"the camera's gamma stepping in one frame over a grainy pan",
         {[](int i) {
              const Look grainy = blend(panning(4, 0.45, 0.3)(i), boiling(i), 0.15);
              return graded(grainy, i < 20 ? 1.0 : 1.6);
          },
          40},
         20,
         NearMissKind::exposure},
        // Every other frame repeats the one before: the shot's own change is
        // measured at the frames that change.
        {"the camera's gamma stepping over a grainy pan carried in 2:2",
         {[](int i) {
              const Look grainy = blend(panning(4, 0.9, 0.6)(i / 2), boiling(i / 2), 0.15);
              return graded(grainy, i < 20 ? 1.0 : 1.6);
          },
          40},
         20,
         NearMissKind::exposure},
    };
    for (const VetoRow& row : rows) {
        const Detection found = detect(row.clip);
        EXPECT_EQ(text(found.scenes), text(scenes({{0, row.clip.frames}}))) << row.name;
        const auto& misses = found.record.near_misses;
        const auto at = std::find_if(misses.begin(), misses.end(),
                                     [&](const NearMiss& m) { return m.first == row.frame; });
        ASSERT_NE(at, misses.end()) << row.name;
        EXPECT_EQ(at->why, row.why) << row.name;
        EXPECT_GE(at->strength, 1.0) << row.name;
    }
}

// An interlaced clip: what each field shows, by its place in time (two a
// frame, the earlier first), for `frames` frames in field order `order`.
struct InterlacedClip {
    std::function<Look(int field)> look;
    int frames;
    FieldOrder order;
};

// Frame `frame` of the clip; the bottom field lies half a field line (a
// sixteenth of an analysis line of 1080i) below the top one.
FieldPair weave(const InterlacedClip& clip, int frame)
{
    const auto field = [&](int time, Field lines) {
        const Look look = clip.look(time);
        return paint(lines == Field::top ? look : moved(look, 0, -1.0 / 16));
    };
    const Field first = clip.order == FieldOrder::top_first ? Field::top : Field::bottom;
    const Field second = first == Field::top ? Field::bottom : Field::top;
    FieldPair pair;
    pair.order = clip.order;
    (first == Field::top ? pair.top : pair.bottom) = field(2 * frame, first);
    (second == Field::top ? pair.top : pair.bottom) = field(2 * frame + 1, second);
    return pair;
}

// The film frame that field `field` of 3:2 pulldown shows: film frames take
// two fields and three in turn.
int pulled_down(int field)
{
    constexpr int FILM_FRAME_OF_FIELD[] = {0, 0, 1, 1, 1, 2, 2, 3, 3, 3};
    return 4 * (field / 10) + FILM_FRAME_OF_FIELD[field % 10];
}

struct InterlacedRow {
    std::string name;
    InterlacedClip clip;
    SceneList expected;
    std::set<std::int64_t> between_fields;  // cuts whose frame mixes two shots
};

// Interlaced frames are analysed by field: a cut between the fields of a
// frame is one cut on that frame, marked as such; a cut between frames is not
// marked; the motion between two fields of a frame is no cut.
TEST(SceneDetector, InterlacedFramesByField)
{
    // Shot `seed` panned by (dx, dy) pixels a field.
    const auto pan = [](int seed, double dx, double dy) {
        return
            [look = scene(seed), dx, dy](int field) { return moved(look, dx * field, dy * field); };
    };
    // Telecined film: film frame k of the shot panned by `dx` a film frame,
    // shots changing at the film frames `cuts`.
    const auto telecined = [](std::vector<int> cuts, double dx) {
        return [cuts, dx](int field) {
            const int film = pulled_down(field);
            const auto shot = std::upper_bound(cuts.begin(), cuts.end(), film) - cuts.begin();
            return moved(scene(static_cast<int>(shot) + 1), dx * film, 0.3 * film);
        };
    };
    const std::vector<InterlacedRow> rows = {
        {"a cut between the fields of frame 30, top field first",
         {[&](int f) { return f < 61 ? pan(1, 1.5, 0.2)(f) : pan(2, -1, 0.5)(f); }, 60,
          FieldOrder::top_first},
         scenes({{0, 30}, {30, 60}}),
         {30}},
        {"a cut between the fields of frame 30, bottom field first",
         {[&](int f) { return f < 61 ? pan(1, 1.5, 0.2)(f) : pan(2, -1, 0.5)(f); }, 60,
          FieldOrder::bottom_first},
         scenes({{0, 30}, {30, 60}}),
         {30}},
        {"a cut between frames 29 and 30, interlaced",
         {[&](int f) { return f < 60 ? pan(1, 1.5, 0.2)(f) : pan(2, -1, 0.5)(f); }, 60,
          FieldOrder::top_first},
         scenes({{0, 30}, {30, 60}}),
         {}},
        {"3:2 pulldown, cuts at film frames 26, 40 and 51: two between fields, one between "
         "frames",
         {telecined({26, 40, 51}, 1.2), 80, FieldOrder::top_first},
         scenes({{0, 32}, {32, 50}, {50, 63}, {63, 80}}),
         {32, 63}},
        {"3:2 pulldown of a still shot and a pan, cut between fields, bottom field first",
         {telecined({26}, 0), 50, FieldOrder::bottom_first},
         scenes({{0, 32}, {32, 50}}),
         {32}},
        {"a fast pan combing every frame",
         {pan(3, 4, 1), 60, FieldOrder::top_first},
         scenes({{0, 60}}),
         {}},
        // As over progressive pans, the faintest blend step is lost in the
        // motion: the end a frame early.
        {"a 12-frame dissolve between pans, interlaced",
         {[&](int f) {
              return blend(pan(1, 0.5, 0)(f), pan(2, -0.4, 0.2)(f),
                           std::clamp((f - 59) / 25.0, 0.0, 1.0));
          },
          80, FieldOrder::top_first},
         scenes({{0, 30}, {41, 80}}),
         {}},
    };
    for (const InterlacedRow& row : rows) {
        SceneDetector run;
        run.add_content_detector();
        run.add_adaptive_detector();
        for (int i = 0; i < row.clip.frames; ++i) run.push(weave(row.clip, i));
        EXPECT_EQ(text(run.finish()), text(row.expected)) << row.name;
        std::set<std::int64_t> marked;
        const SceneList& found = run.scene_list();
        for (std::size_t i = 1; i < found.size(); ++i) {
            const std::int64_t cut = std::get<FrameTime>(found[i].first).frame_count();
            if (cut == std::get<FrameTime>(found[i - 1].second).frame_count() &&
                cut_between_fields(run.record(), cut)) {
                marked.insert(cut);
            }
        }
        EXPECT_EQ(marked, row.between_fields) << row.name;
    }
}

// Cuts of growing strength in a slow pan: shot k leans further from the
// first scene toward another. A lower sensitivity keeps only some of the
// cuts, a higher one every cut a lower one finds and more. The faintest lean
// is one that only a higher sensitivity takes, the learned scorer included.
TEST(SceneDetector, SensitivityNarrowsOrWidensTheCutsFoundFromKeptScores)
{
    const Clip clip{[](int i) {
                        const double lean[] = {0.0, 0.08, 0.2, 0.3, 0.45, 0.7, 1.0};
                        const int shot = i / 20;
                        const Look look = blend(scene(1), scene(shot + 2), lean[shot]);
                        return moved(look, 0.7 * i, 0.2 * i);
                    },
                    140};
    const DetectionRecord record = detect(clip).record;
    std::vector<std::set<std::int64_t>> found;
    for (const double sensitivity : {MIN_SENSITIVITY, 0.7, 1.0, 1.4, MAX_SENSITIVITY}) {
        std::set<std::int64_t> cuts;
        for (const Transition& t :
             cuts_at_sensitivity(record.frames, record.strengths, record.options, sensitivity)) {
            cuts.insert(t.first);
        }
        found.push_back(cuts);
    }
    for (std::size_t i = 1; i < found.size(); ++i) {
        EXPECT_TRUE(std::includes(found[i].begin(), found[i].end(), found[i - 1].begin(),
                                  found[i - 1].end()))
            << i;
    }
    EXPECT_LT(found.front().size(), found[2].size());
    EXPECT_LT(found[2].size(), found.back().size());
    EXPECT_THROW(scenes_at_sensitivity(record, 2.5), InvalidValueError);
    EXPECT_THROW(scenes_at_sensitivity(record, 0.0), InvalidValueError);
}

TEST(SceneDetector, NoFramesNoScenes)
{
    SceneDetector run;
    EXPECT_TRUE(run.finish().empty());
}

TEST(DetectorOptions, DefaultsLieInTheirRangesAndOthersAreRefused)
{
    EXPECT_NO_THROW(check_options(DetectorOptions{}));
    DetectorOptions wide;
    wide.adaptive_window = MAX_CUT_REACH + 1;
    try {
        SceneDetector run(wide);
        ADD_FAILURE() << "accepted";
    } catch (const InvalidValueError& e) {
        EXPECT_NE(std::string(e.what()).find("adaptive_window"), std::string::npos) << e.what();
    }
    SceneDetector run;
    EXPECT_THROW(run.add_content_detector(-1.0), InvalidValueError);
}

}  // namespace
}  // namespace raze::scene_detect
