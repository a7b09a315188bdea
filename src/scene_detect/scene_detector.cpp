#include "scene_detect/scene_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <utility>

namespace raze::scene_detect {
namespace {

// A cut is rejected when some frame within this many frames before it looks
// like some frame within this many frames after it: the picture was only
// interrupted (a flash, lightning). Shorter than the shortest shot (6 frames).
constexpr int FLASH_REACH = 4;
// "Looks like": closer than this share of the candidate's own change.
constexpr double FLASH_SIMILARITY = 0.5;
// Neighbour scores below this (luma levels) are taken as this, so a cut
// between still frames gives a large but finite ratio.
constexpr double ADAPTIVE_FLOOR = 0.5;
// A cut changes the whole picture; a change this concentrated in a quarter of
// the picture is something appearing in the shot (a caption, a logo).
constexpr double MAX_CONCENTRATION = 0.7;
constexpr int MAX_ADAPTIVE_WINDOW = 8;
// A fade to or from black can be so quick (ffmpeg's eased fadeblack spends
// three frames of 24 getting there) that it reads as a cut onto a dimmed
// frame: the cut still goes into black when black is this many frames away
// and the picture only darkens on the way.
constexpr int QUICK_FADE_FRAMES = 3;
// A frame is dimmed when its brightest cell is under this share of the
// frame's before: well beyond coding noise, as in every frame of a fade.
constexpr float DIMMING = 0.9f;
constexpr int CUT_LOOKAHEAD = std::max({FLASH_REACH, MAX_ADAPTIVE_WINDOW, QUICK_FADE_FRAMES});
constexpr std::size_t CUT_RING = 2 * CUT_LOOKAHEAD + 2;

// Dissolves. A frame is at the heart of one when, at some half-width k, the
// frames k before and k after differ clearly (MIN_SPAN_CHANGE), the frame lies
// near their midpoint (MAX_MIDPOINT_MISS of that change: a blend), neither
// side drifts much over the next k frames (MAX_SIDE_DRIFT: steady motion such
// as a pan drifts as much as it changes), and no single step carries the
// change (MAX_STEP_SHARE: that is a cut).
constexpr std::array<int, 7> HALF_WIDTHS{2, 3, 4, 6, 8, 12, 16};
constexpr int MAX_HALF_WIDTH = 16;
constexpr double MIN_SPAN_CHANGE = 12.0;
constexpr double MAX_MIDPOINT_MISS = 0.28;
constexpr double MAX_SIDE_DRIFT = 0.35;
constexpr double MAX_STEP_SHARE = 0.4;
// A dissolve close to another transition has one unsteady side; it still
// counts when the other side is very steady and the blend very clean.
constexpr double MAX_ONE_SIDE_DRIFT = 0.15;
constexpr double MAX_ONE_SIDE_MISS = 0.15;
// A found dissolve's bounds come from fitting a linear ramp to the frames'
// progress from the outgoing to the incoming picture; a poor fit is motion,
// not a dissolve (mean squared miss, progress 0-1).
constexpr double MAX_FIT_ERROR = 0.004;
constexpr int FIT_WIDENINGS = 3;
constexpr std::int64_t FIT_MARGIN = 2;
// Outgoing and incoming pictures of a dissolve differ at least this much
// (coarse grid, 0-255); less is movement within one shot.
constexpr double MIN_DISSOLVE_CHANGE = 30.0;
// The grid cannot tell a dissolve from motion: a scroll or a pan changes each
// cell evenly too. The analysis picture can. Through a dissolve the middle
// frame is a pixel-wise blend of the frames at the two ends, and no part of it
// is a moved part of either end, as it holds both; through motion each part
// of the middle frame is a part of an end, sharp and moved, and the blend of
// the ends is a double image. A found dissolve is motion when the ends' blocks
// moved by up to 1/MOTION_REACH_DIVISOR of the picture's width explain the
// middle frame with under MAX_MOTION_MISS of the best blend's miss (real
// dissolves over moving shots stay above 0.6, scrolls and pans below 0.3).
constexpr int MOTION_BLOCK = 16;
constexpr int MOTION_REACH_DIVISOR = 5;
constexpr double MAX_MOTION_MISS = 0.4;
// Frames of lookahead before the heart of a dissolve is judged, and frames of
// coarse grids kept: enough for the widest test and for widening the fit.
constexpr int DISSOLVE_LAG = 3 * MAX_HALF_WIDTH;
constexpr std::int64_t DISSOLVE_RING = 256;

// A luma plane of the analysis picture, or of a halved copy of it.
struct Plane {
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;
};

// `plane` at half the width and height, each pixel the mean of four.
std::vector<std::uint8_t> halved(const Plane& plane)
{
    const int width = plane.width / 2;
    const int height = plane.height / 2;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) *
                                  static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* top = plane.pixels + static_cast<std::ptrdiff_t>(2 * y) * plane.width;
        const std::uint8_t* bottom = top + plane.width;
        for (int x = 0; x < width; ++x) {
            const int sum = top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1];
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((sum + 2) / 4);
        }
    }
    return out;
}

// A block of `w` by `h` pixels at (x, y), and where it was found moved.
struct Block {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};
struct Match {
    int difference = std::numeric_limits<int>::max();  // sum of absolute differences
    int dx = 0;
    int dy = 0;
};

// The best match for `block` of `a` in `b` moved by dx, dy within `reach` of
// (cx, cy) and staying inside the picture, when better than `best`. Each sum
// stops once it cannot beat the best so far.
Match best_match(const Plane& a, const Plane& b, const Block& block, int cx, int cy, int reach,
                 Match best)
{
    const int dy_first = std::max(cy - reach, -block.y);
    const int dy_last = std::min(cy + reach, a.height - block.h - block.y);
    const int dx_first = std::max(cx - reach, -block.x);
    const int dx_last = std::min(cx + reach, a.width - block.w - block.x);
    for (int dy = dy_first; dy <= dy_last; ++dy) {
        for (int dx = dx_first; dx <= dx_last; ++dx) {
            int sum = 0;
            for (int y = block.y; y < block.y + block.h && sum < best.difference; ++y) {
                const std::uint8_t* p =
                    a.pixels + static_cast<std::ptrdiff_t>(y) * a.width + block.x;
                const std::uint8_t* q =
                    b.pixels + static_cast<std::ptrdiff_t>(y + dy) * b.width + block.x + dx;
                for (int x = 0; x < block.w; ++x) sum += std::abs(p[x] - q[x]);
            }
            if (sum < best.difference) best = {sum, dx, dy};
        }
    }
    return best;
}

// Mean absolute difference (0-255) between `middle` and the best match of
// each of its MOTION_BLOCK blocks in `from` or `to`, moved by up to `reach`
// pixels each way and staying inside the picture. The match is sought on
// halved pictures first, then refined to the pixel, at a sixteenth of the
// cost of a full search.
double motion_miss(const Plane& middle, const Plane& from, const Plane& to, int reach)
{
    const auto half_middle = halved(middle);
    const auto half_from = halved(from);
    const auto half_to = halved(to);
    const int half_width = middle.width / 2;
    const int half_height = middle.height / 2;
    const Plane coarse_middle{half_width, half_height, half_middle.data()};
    const std::array<std::pair<Plane, Plane>, 2> ends{
        std::pair{from, Plane{half_width, half_height, half_from.data()}},
        std::pair{to, Plane{half_width, half_height, half_to.data()}}};
    double total = 0.0;
    for (int y = 0; y < middle.height; y += MOTION_BLOCK) {
        for (int x = 0; x < middle.width; x += MOTION_BLOCK) {
            const Block block{x, y, std::min(MOTION_BLOCK, middle.width - x),
                              std::min(MOTION_BLOCK, middle.height - y)};
            const Block coarse{x / 2, y / 2, std::min(MOTION_BLOCK / 2, half_width - x / 2),
                               std::min(MOTION_BLOCK / 2, half_height - y / 2)};
            Match best = best_match(middle, from, block, 0, 0, 0, {});
            for (const auto& [end, half_end] : ends) {
                Match guess;
                if (coarse.w > 0 && coarse.h > 0) {
                    guess = best_match(coarse_middle, half_end, coarse, 0, 0, reach / 2, {});
                }
                best = best_match(middle, end, block, 2 * guess.dx, 2 * guess.dy, 1, best);
            }
            total += best.difference;
        }
    }
    return total / (static_cast<double>(middle.width) * middle.height);
}

// Whether the picture goes black within a quick fade from `frame`, looking
// forward (direction 1) or back (-1) over frames first..last, and only
// darkens until it does. `brightness(i)` is brightest_cell of frame i.
template <typename Brightness>
bool reaches_black(std::int64_t frame, int direction, std::int64_t first, std::int64_t last,
                   Brightness brightness)
{
    for (int j = 0; j <= QUICK_FADE_FRAMES; ++j) {
        const std::int64_t i = frame + direction * j;
        if (i < first || i > last) return false;
        if (is_black(brightness(i))) return true;
        const std::int64_t next = i + direction;
        if (next >= first && next <= last && brightness(next) > brightness(i)) return false;
    }
    return false;
}

}  // namespace

struct SceneDetector::Slot {
    FrameFeatures features;
    double content = 0.0;  // content_score against the frame before
    double luma = 0.0;     // luma_score against the frame before
};

// Finds dissolves (and fades) in the stream of coarse grids.
class SceneDetector::Dissolves {
public:
    Dissolves() : grids_(DISSOLVE_RING), lumas_(DISSOLVE_RING), brightness_(DISSOLVE_RING, 0.0f) {}

    void push(std::int64_t frame, const FrameFeatures& features)
    {
        grids_[index(frame)] = features.grid;
        lumas_[index(frame)] = features.luma;
        picture_width_ = features.width;
        brightness_[index(frame)] = features.brightest_cell;
        newest_ = frame;
        if (frame - DISSOLVE_LAG >= 0) step(frame - DISSOLVE_LAG);
    }

    // A hard cut at `frame`: no dissolve fit reaches across it.
    void note_cut(std::int64_t frame)
    {
        while (!cuts_.empty() && cuts_.front() < oldest()) cuts_.pop_front();
        cuts_.push_back(frame);
    }

    std::vector<Transition> finish()
    {
        for (std::int64_t u = next_; u <= newest_; ++u) step(u);
        close();
        return std::move(found_);
    }

private:
    std::size_t index(std::int64_t frame) const
    {
        return static_cast<std::size_t>(frame % DISSOLVE_RING);
    }
    const std::vector<float>& grid(std::int64_t frame) const { return grids_[index(frame)]; }
    float brightness(std::int64_t frame) const { return brightness_[index(frame)]; }
    bool black(std::int64_t frame) const { return is_black(brightness(frame)); }
    std::int64_t oldest() const { return std::max<std::int64_t>(0, newest_ - DISSOLVE_RING + 1); }

    // The smallest half-width at which `u` is at the heart of a dissolve, or 0.
    int heart(std::int64_t u) const
    {
        for (int k : HALF_WIDTHS) {
            if (u - 2 * k < oldest() || u + 2 * k > newest_) continue;
            const auto& before = grid(u - k);
            const auto& after = grid(u + k);
            const double change = grid_distance(before, after);
            if (change < MIN_SPAN_CHANGE) continue;
            double miss = 0.0;
            const auto& middle = grid(u);
            for (std::size_t i = 0; i < middle.size(); ++i) {
                miss += std::abs(middle[i] - 0.5f * (before[i] + after[i]));
            }
            miss /= static_cast<double>(middle.size());
            if (miss > MAX_MIDPOINT_MISS * change) continue;
            const double left = grid_distance(grid(u - 2 * k), before);
            const double right = grid_distance(after, grid(u + 2 * k));
            const bool steady = std::max(left, right) <= MAX_SIDE_DRIFT * change ||
                                (std::min(left, right) <= MAX_ONE_SIDE_DRIFT * change &&
                                 miss <= MAX_ONE_SIDE_MISS * change);
            if (!steady) continue;
            double step = 0.0;
            for (std::int64_t i = u - k + 1; i <= u + k; ++i) {
                step = std::max(step, grid_distance(grid(i - 1), grid(i)));
            }
            if (step > MAX_STEP_SHARE * change) continue;
            return k;
        }
        return 0;
    }

    void step(std::int64_t u)
    {
        next_ = u + 1;
        const int k = heart(u);
        if (k == 0) {
            close();
            return;
        }
        if (!open_) {
            open_ = true;
            first_ = u;
            width_ = 0;
        }
        last_ = u;
        width_ = std::max(width_, k);
    }

    // Progress of frame `i` from grid `a` to grid `b`, 0 to 1 through a dissolve.
    double progress(const std::vector<float>& a, const std::vector<float>& b, std::int64_t i) const
    {
        const auto& x = grid(i);
        double along = 0.0;
        double length = 0.0;
        for (std::size_t j = 0; j < x.size(); ++j) {
            const double d = b[j] - a[j];
            along += (x[j] - a[j]) * d;
            length += d * d;
        }
        return length > 0.0 ? along / length : 0.0;
    }

    void close()
    {
        if (!open_) return;
        open_ = false;
        const std::int64_t centre = (first_ + last_) / 2;
        std::int64_t lo = std::max(oldest(), first_ - width_);
        std::int64_t hi = std::min(newest_, last_ + width_);
        // The fit stays within the frames this dissolve can span: not into an
        // earlier dissolve, not across a hard cut, and not across black (a dip
        // to black is a fade out and a fade in, each a ramp of its own, joined
        // later into one edit).
        std::int64_t left_limit = oldest();
        if (!found_.empty()) left_limit = std::max(left_limit, found_.back().last);
        for (std::int64_t i = centre - 1; i > left_limit; --i) {
            if (black(i)) left_limit = i;
        }
        std::int64_t right_limit = newest_;
        for (std::int64_t cut : cuts_) {
            if (cut <= centre) left_limit = std::max(left_limit, cut);
            if (cut > centre) right_limit = std::min(right_limit, cut - 1);
        }
        for (std::int64_t i = centre + 1; i < right_limit; ++i) {
            if (black(i)) right_limit = i;
        }
        if (left_limit >= centre || right_limit <= centre || black(centre)) return;
        lo = std::max(lo, left_limit);
        hi = std::min(hi, right_limit);
        std::int64_t start = 0;
        std::int64_t end = 0;
        double error = 0.0;
        std::vector<double> ramp;
        for (int widening = 0, grow = width_;; ++widening, grow *= 2) {
            fit(lo, hi, centre, ramp, start, end, error);
            // A bound at the edge of the window may lie beyond it: the anchor
            // frame itself was part of the dissolve. The steps double, as the
            // heart of a long dissolve between moving shots may be narrow.
            const bool grow_left = start - lo <= FIT_MARGIN && lo > left_limit;
            const bool grow_right = hi - end < FIT_MARGIN && hi < right_limit;
            if (widening == FIT_WIDENINGS || (!grow_left && !grow_right)) break;
            if (grow_left) lo = std::max(left_limit, lo - grow);
            if (grow_right) hi = std::min(right_limit, hi + grow);
        }
        if (error > MAX_FIT_ERROR) return;
        const double change = grid_distance(grid(start - 1), grid(end));
        if (change < MIN_DISSOLVE_CHANGE) return;
        // A dissolve moves in small even steps; a jump inside is a cut.
        for (std::int64_t i = start; i <= end; ++i) {
            if (grid_distance(grid(i - 1), grid(i)) > MAX_STEP_SHARE * change) return;
        }
        if (moves(start - 1, end)) return;
        const auto lit = [this](std::int64_t i) { return brightness(i); };
        Transition t{start, end, reaches_black(start - 1, -1, oldest(), newest_, lit),
                     reaches_black(end, 1, oldest(), newest_, lit)};
        // The same dissolve is often found from more than one heart: keep the
        // better fit.
        if (!found_.empty() && found_.back().last > t.first) {
            if (error < last_error_) {
                found_.back() = t;
                last_error_ = error;
            }
            return;
        }
        if (t.from_black) note_way_into_black(start - 1);
        last_error_ = error;
        found_.push_back(t);
    }

    // A fade from black after picture is the second half of a dip. When the
    // way into that black was too quick for a cut or a fade to be found (a
    // few frames out of heavy motion), it begins where the picture started
    // dimming toward the black that the fade leaves at `from` (or within a
    // quick fade before it).
    void note_way_into_black(std::int64_t from)
    {
        std::int64_t first_black = from;
        while (first_black > from - QUICK_FADE_FRAMES && first_black > oldest() &&
               !black(first_black)) {
            --first_black;
        }
        if (!black(first_black)) return;
        while (first_black > oldest() && black(first_black - 1)) --first_black;
        if (first_black == oldest()) return;  // black from the head: nothing to dip from
        std::int64_t first = first_black;
        for (int j = 0; j <= QUICK_FADE_FRAMES && first - 1 > oldest(); ++j) {
            if (brightness(first) >= DIMMING * brightness(first - 1)) break;
            --first;
        }
        ++first;
        if (!found_.empty() && found_.back().last >= first) return;
        for (std::int64_t cut : cuts_) {
            if (cut >= first && cut <= first_black) return;
        }
        found_.push_back({first, first_black, false, true});
    }

    // Whether the frame midway between frames `a` and `b` is made of moved
    // parts of them rather than a blend of the two (see MAX_MOTION_MISS). The
    // blend is (1 - w) a + w b at the weight w that fits best: an eased
    // dissolve need not be halfway at its middle frame.
    bool moves(std::int64_t a, std::int64_t b) const
    {
        const auto& from = lumas_[index(a)];
        const auto& to = lumas_[index(b)];
        const auto& middle = lumas_[index((a + b) / 2)];
        if (picture_width_ <= 0 || middle.empty() || from.size() != middle.size() ||
            to.size() != middle.size()) {
            return false;
        }
        double along = 0.0;
        double length = 0.0;
        for (std::size_t i = 0; i < middle.size(); ++i) {
            const double d = static_cast<double>(to[i]) - from[i];
            along += (static_cast<double>(middle[i]) - from[i]) * d;
            length += d * d;
        }
        const double weight = length > 0.0 ? along / length : 0.0;
        double miss = 0.0;
        for (std::size_t i = 0; i < middle.size(); ++i) {
            miss +=
                std::abs(middle[i] - (from[i] + weight * (static_cast<double>(to[i]) - from[i])));
        }
        miss /= static_cast<double>(middle.size());
        const int height = static_cast<int>(middle.size()) / picture_width_;
        const auto plane = [&](const std::vector<std::uint8_t>& luma) {
            return Plane{picture_width_, height, luma.data()};
        };
        return motion_miss(plane(middle), plane(from), plane(to),
                           picture_width_ / MOTION_REACH_DIVISOR) < MAX_MOTION_MISS * miss;
    }

    // Least-squares fit of a ramp: progress 0 before `start`, rising evenly to
    // 1 at `end` (frame start + j is j / (end - start + 1) of the way), over
    // the frames lo..hi measured against the grids at lo and hi.
    void fit(std::int64_t lo, std::int64_t hi, std::int64_t centre, std::vector<double>& ramp,
             std::int64_t& start, std::int64_t& end, double& error) const
    {
        ramp.clear();
        for (std::int64_t i = lo; i <= hi; ++i) ramp.push_back(progress(grid(lo), grid(hi), i));
        error = std::numeric_limits<double>::infinity();
        for (std::int64_t s = lo + 1; s <= centre; ++s) {
            for (std::int64_t e = centre + 1; e <= hi; ++e) {
                double sum = 0.0;
                for (std::int64_t i = lo; i <= hi; ++i) {
                    const double model =
                        i < s    ? 0.0
                        : i >= e ? 1.0
                                 : static_cast<double>(i - s + 1) / static_cast<double>(e - s + 1);
                    const double miss = ramp[static_cast<std::size_t>(i - lo)] - model;
                    sum += miss * miss;
                }
                if (sum < error) {
                    error = sum;
                    start = s;
                    end = e;
                }
            }
        }
        error /= static_cast<double>(hi - lo + 1);
    }

    std::vector<std::vector<float>> grids_;
    std::vector<std::vector<std::uint8_t>> lumas_;  // analysis luma plane of each frame
    int picture_width_ = 0;                         // of the analysis pictures
    std::vector<float> brightness_;                 // brightest_cell of each frame
    std::int64_t newest_ = -1;
    std::int64_t next_ = 0;
    bool open_ = false;
    std::int64_t first_ = 0;
    std::int64_t last_ = 0;
    int width_ = 0;
    std::deque<std::int64_t> cuts_;  // hard cuts still inside the ring
    std::vector<Transition> found_;
    double last_error_ = 0.0;  // fit error of found_.back()
};

SceneDetector::SceneDetector() : ring_(CUT_RING), dissolves_(std::make_unique<Dissolves>()) {}

SceneDetector::~SceneDetector() = default;

void SceneDetector::add_content_detector(double threshold)
{
    content_ = ContentOptions{};
    content_->threshold = threshold;
}

void SceneDetector::add_adaptive_detector(const AdaptiveOptions& options)
{
    adaptive_ = options;
    adaptive_->window = std::clamp(options.window, 1, MAX_ADAPTIVE_WINDOW);
}

SceneDetector::Slot& SceneDetector::slot(std::int64_t frame)
{
    return ring_[static_cast<std::size_t>(frame) % ring_.size()];
}

const SceneDetector::Slot& SceneDetector::slot(std::int64_t frame) const
{
    return ring_[static_cast<std::size_t>(frame) % ring_.size()];
}

void SceneDetector::push(const Picture& picture)
{
    const std::int64_t t = frames_;
    Slot& current = slot(t);
    extract_features(picture, current.features);
    if (t > 0) {
        const Slot& previous = slot(t - 1);
        current.content = content_score(previous.features, current.features);
        current.luma = luma_score(previous.features, current.features);
    }
    dissolves_->push(t, current.features);
    ++frames_;
    while (decided_ + CUT_LOOKAHEAD < frames_) decide_cut(decided_++);
}

const SceneList& SceneDetector::finish()
{
    while (decided_ < frames_) decide_cut(decided_++);
    scenes_ = scenes_from_transitions(std::move(cuts_), dissolves_->finish(), frames_);
    cuts_.clear();
    return scenes_;
}

void SceneDetector::detect(FrameSource& video, const FrameCallback& callback)
{
    Picture picture;
    while (video.next_frame()) {
        video.scale_into(picture);
        push(picture);
        if (callback) callback(picture, FrameTime(video.frame_index()));
    }
    finish();
}

double SceneDetector::adaptive_ratio(std::int64_t frame) const
{
    // The average of the larger half of the neighbours' scores: repeated
    // frames (pulldown, duplicated frames) score 0 and would pull a plain
    // average down until ordinary motion looked like a cut.
    const int window = adaptive_ ? adaptive_->window : AdaptiveOptions{}.window;
    std::array<double, 2 * MAX_ADAPTIVE_WINDOW> around{};
    std::size_t count = 0;
    for (std::int64_t i = frame - window; i <= frame + window; ++i) {
        if (i == frame || i < 1 || i >= frames_) continue;
        around[count++] = slot(i).luma;
    }
    const std::size_t half = (count + 1) / 2;
    std::partial_sort(around.begin(), around.begin() + static_cast<std::ptrdiff_t>(half),
                      around.begin() + static_cast<std::ptrdiff_t>(count), std::greater<>());
    double sum = 0.0;
    for (std::size_t i = 0; i < half; ++i) sum += around[i];
    const double mean = half ? sum / static_cast<double>(half) : 0.0;
    return slot(frame).luma / std::max(mean, ADAPTIVE_FLOOR);
}

bool SceneDetector::interrupted(std::int64_t frame, double score) const
{
    for (std::int64_t i = std::max<std::int64_t>(0, frame - FLASH_REACH); i < frame; ++i) {
        for (std::int64_t j = frame; j < std::min(frames_, frame + FLASH_REACH); ++j) {
            if (i == frame - 1 && j == frame) continue;
            if (luma_score(slot(i).features, slot(j).features) < FLASH_SIMILARITY * score) {
                return true;
            }
        }
    }
    return false;
}

void SceneDetector::decide_cut(std::int64_t frame)
{
    if (frame == 0) return;
    const Slot& s = slot(frame);
    const double ratio = adaptive_ratio(frame);
    const bool by_content =
        content_ && s.content >= content_->threshold && ratio >= content_->min_ratio;
    const bool by_adaptive =
        adaptive_ && ratio >= adaptive_->threshold && s.luma >= adaptive_->min_score;
    if (!by_content && !by_adaptive) return;
    if (interrupted(frame, s.luma)) return;
    if (change_concentration(slot(frame - 1).features, s.features) > MAX_CONCENTRATION) return;
    const auto brightness = [this](std::int64_t i) { return slot(i).features.brightest_cell; };
    const auto kept = static_cast<std::int64_t>(ring_.size());
    const std::int64_t oldest = std::max<std::int64_t>(0, frames_ - kept);
    cuts_.push_back({frame, frame, reaches_black(frame - 1, -1, oldest, frames_ - 1, brightness),
                     reaches_black(frame, 1, oldest, frames_ - 1, brightness)});
    dissolves_->note_cut(frame);
}

SceneList scenes_from_transitions(std::vector<Transition> cuts, std::vector<Transition> dissolves,
                                  std::int64_t frames)
{
    std::vector<Transition> all = std::move(dissolves);
    for (const Transition& cut : cuts) {
        const bool inside = std::any_of(all.begin(), all.end(), [&](const Transition& d) {
            return d.first < d.last && d.first <= cut.first && cut.first <= d.last;
        });
        if (!inside) all.push_back(cut);
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Transition& a, const Transition& b) { return a.first < b.first; });

    // Black is not a shot: going into black and coming out of it is one edit;
    // black with no picture before it (the head) or after it (the tail) is none.
    std::vector<Transition> edits;
    std::optional<Transition> into_black;
    for (const Transition& t : all) {
        // Nothing to dissolve from before the second frame: a fade in at the
        // head that does not start on black.
        if (t.first <= 1 && t.first < t.last) continue;
        if (t.from_black && t.to_black) continue;
        if (t.to_black) {
            into_black = t;
        } else if (t.from_black) {
            if (into_black) edits.push_back({into_black->first, t.last, false, false});
            into_black.reset();
        } else {
            if (into_black) edits.push_back(*into_black);
            into_black.reset();
            edits.push_back(t);
        }
    }

    SceneList scenes;
    if (frames <= 0) return scenes;
    std::int64_t start = 0;
    for (const Transition& t : edits) {
        if (t.first <= start || t.last >= frames) continue;
        scenes.emplace_back(FrameTime(start), FrameTime(t.first));
        start = t.last;
    }
    scenes.emplace_back(FrameTime(start), FrameTime(frames));
    return scenes;
}

}  // namespace raze::scene_detect
