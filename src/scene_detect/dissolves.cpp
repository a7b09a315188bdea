#include "scene_detect/dissolves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "scene_detect/motion.h"

namespace raze::scene_detect {
namespace {

// Half-widths tried for the heart of a dissolve, up to max_half_width.
constexpr int HALF_WIDTH_LADDER[] = {2, 3, 4, 6, 8, 12, 16, 24, 32};
// Frames beyond each bound of a dissolve that show its pictures' detail.
constexpr int ANCHOR_FRAMES = 3;

}  // namespace

DissolveFinder::DissolveFinder(const DetectorOptions& options)
    : options_(options), lag_(3 * options.max_half_width),
      grids_(static_cast<std::size_t>(options.dissolve_history)),
      lumas_(static_cast<std::size_t>(options.dissolve_history)),
      brightness_(static_cast<std::size_t>(options.dissolve_history), 0.0f),
      details_(static_cast<std::size_t>(options.dissolve_history), 0.0)
{
    for (int k : HALF_WIDTH_LADDER) {
        if (k <= options.max_half_width) half_widths_.push_back(k);
    }
}

std::size_t DissolveFinder::index(std::int64_t frame) const
{
    return static_cast<std::size_t>(frame % options_.dissolve_history);
}

std::int64_t DissolveFinder::oldest() const
{
    return std::max<std::int64_t>(0, newest_ - options_.dissolve_history + 1);
}

void DissolveFinder::push(std::int64_t frame, const FrameFeatures& features)
{
    grids_[index(frame)] = features.grid;
    lumas_[index(frame)] = features.luma;
    picture_width_ = features.width;
    brightness_[index(frame)] = features.lit;
    details_[index(frame)] = detail(Plane{features.width, features.height, features.luma.data()});
    newest_ = frame;
    if (frame - lag_ >= 0) step(frame - lag_);
}

void DissolveFinder::note_cut(std::int64_t frame)
{
    while (!cuts_.empty() && cuts_.front() < oldest()) cuts_.pop_front();
    cuts_.push_back(frame);
}

void DissolveFinder::note_interruption(std::int64_t first, std::int64_t last)
{
    while (!interruptions_.empty() && interruptions_.front().second < oldest()) {
        interruptions_.pop_front();
    }
    interruptions_.emplace_back(first, last);
}

bool DissolveFinder::interrupted(std::int64_t frame) const
{
    return std::any_of(interruptions_.begin(), interruptions_.end(), [frame](const auto& span) {
        return span.first <= frame && frame < span.second;
    });
}

std::vector<Transition> DissolveFinder::finish()
{
    for (std::int64_t u = next_; u <= newest_; ++u) step(u);
    close();
    return std::move(found_);
}

// The smallest half-width at which `u` is at the heart of a dissolve, or 0. A
// dissolve close to another transition has one unsteady side; it still counts
// when the other side is very steady and the blend very clean.
DissolveFinder::Heart DissolveFinder::heart(std::int64_t u) const
{
    const auto steps_evenly = [this, u](int k, double change) {
        double step = 0.0;
        for (std::int64_t i = u - k + 1; i <= u + k; ++i) {
            step = std::max(step, grid_distance(grid(i - 1), grid(i)));
        }
        return step <= options_.max_step_share * change;
    };
    // How far the grid of `u` lies from the blend of the grids k before and
    // after it.
    const auto midpoint_miss = [this, u](int k) {
        const auto& before = grid(u - k);
        const auto& after = grid(u + k);
        const auto& middle = grid(u);
        double miss = 0.0;
        for (std::size_t i = 0; i < middle.size(); ++i) {
            miss += std::abs(middle[i] - 0.5f * (before[i] + after[i]));
        }
        return miss / static_cast<double>(middle.size());
    };
    for (int k : half_widths_) {
        if (u - 2 * k < oldest() || u + 2 * k > newest_) continue;
        const auto& before = grid(u - k);
        const auto& after = grid(u + k);
        const double change = grid_distance(before, after);
        if (change < options_.min_span_change) continue;
        const double miss = midpoint_miss(k);
        if (miss > options_.max_midpoint_miss * change) continue;
        const double left = grid_distance(grid(u - 2 * k), before);
        const double right = grid_distance(after, grid(u + 2 * k));
        // Both sides may move (pans, zooms, footage) as long as the span
        // changes clearly more than their motion does: steady motion over 2k
        // frames changes at most as much as over k frames before and after.
        const bool steady = std::max(left, right) <= options_.max_side_drift * change ||
                            (std::min(left, right) <= options_.max_one_side_drift * change &&
                             miss <= options_.max_one_side_miss * change) ||
                            (left + right <= options_.max_sides_drift * change &&
                             miss <= options_.max_one_side_miss * change);
        if (!steady) continue;
        if (!steps_evenly(k, change)) continue;
        return {k, false};
    }
    // Sides that move as fast as the blend changes (footage, pans and zooms
    // over a long dissolve) hide the blend on the grid. The fine detail of a
    // blend of two unrelated pictures still dips: (1 - w)^2 of the one's and
    // w^2 of the other's, a quarter of their sum halfway, while a moving shot
    // keeps its own.
    const auto holds = [](double a, double b, double share) {
        return a > 0.0 && b > 0.0 && std::min(a, b) >= share * std::max(a, b);
    };
    for (int k : half_widths_) {
        if (k < options_.min_detail_half_width || u - 2 * k < oldest() || u + 2 * k > newest_) {
            continue;
        }
        const double change = grid_distance(grid(u - k), grid(u + k));
        if (change < options_.min_span_change) continue;
        if (details(u) > options_.max_detail_dip * 0.5 * (details(u - k) + details(u + k))) {
            continue;
        }
        if (!holds(details(u - 2 * k), details(u - k), options_.min_detail_hold) ||
            !holds(details(u + k), details(u + 2 * k), options_.min_detail_hold)) {
            continue;
        }
        if (midpoint_miss(k) > options_.max_detail_midpoint_miss * change) continue;
        if (!steps_evenly(k, change)) continue;
        return {k, true};
    }
    return {};
}

void DissolveFinder::step(std::int64_t u)
{
    next_ = u + 1;
    const Heart h = heart(u);
    if (h.half_width == 0) {
        close();
        return;
    }
    if (!open_) {
        open_ = true;
        first_ = u;
        width_ = 0;
        seen_on_grid_ = false;
        seen_in_detail_ = false;
    }
    last_ = u;
    width_ = std::max(width_, h.half_width);
    seen_on_grid_ = seen_on_grid_ || !h.by_detail;
    seen_in_detail_ = seen_in_detail_ || h.by_detail;
}

// Progress of frame `i` from grid `a` to grid `b`, 0 to 1 through a dissolve.
double DissolveFinder::progress(const std::vector<float>& a, const std::vector<float>& b,
                                std::int64_t i) const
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

// The ramp fitted from the window lo..hi around `centre`, widened while a
// bound lies at its edge, never past left_limit..right_limit.
DissolveFinder::Fit DissolveFinder::widening_fit(std::int64_t lo, std::int64_t hi,
                                                 std::int64_t left_limit, std::int64_t right_limit,
                                                 std::int64_t centre) const
{
    lo = std::max(lo, left_limit);
    hi = std::min(hi, right_limit);
    Fit best;
    std::vector<double> ramp;
    for (int widening = 0, grow = width_;; ++widening, grow *= 2) {
        const Fit narrower = best;
        fit(lo, hi, centre, ramp, best.start, best.end, best.error);
        // A wider window that no longer fits took in another transition (a
        // second dissolve a few frames on): the narrower fit stands.
        if (widening > 0 && best.error > options_.max_fit_error &&
            narrower.error <= options_.max_fit_error) {
            return narrower;
        }
        // A bound at the edge of the window may lie beyond it: the anchor
        // frame itself was part of the dissolve. The steps double, as the
        // heart of a long dissolve between moving shots may be narrow.
        const bool grow_left = best.start - lo <= options_.fit_margin && lo > left_limit;
        const bool grow_right = hi - best.end < options_.fit_margin && hi < right_limit;
        if (widening == options_.fit_widenings || (!grow_left && !grow_right)) return best;
        if (grow_left) lo = std::max(left_limit, lo - grow);
        if (grow_right) hi = std::min(right_limit, hi + grow);
    }
}

void DissolveFinder::close()
{
    if (!open_) return;
    open_ = false;
    const std::int64_t centre = (first_ + last_) / 2;
    const std::int64_t lo = std::max(oldest(), first_ - width_);
    const std::int64_t hi = std::min(newest_, last_ + width_);
    // The fit stays within the frames this dissolve can span: not into an
    // earlier dissolve, not across a hard cut, and not across black (a dip
    // to black is a fade out and a fade in, each a ramp of its own, joined
    // later into one edit).
    std::int64_t earliest = oldest();
    if (!found_.empty()) earliest = std::max(earliest, found_.back().last);
    std::int64_t left_black = earliest;
    for (std::int64_t i = centre - 1; i > earliest; --i) {
        if (black(i)) {
            left_black = i;
            break;
        }
    }
    std::int64_t right_black = newest_;
    for (std::int64_t i = centre + 1; i < newest_; ++i) {
        if (black(i)) {
            right_black = i;
            break;
        }
    }
    // The nearest cut on each side of the centre, or none.
    std::int64_t left_cut = -1;
    std::int64_t right_cut = -1;
    for (std::int64_t cut : cuts_) {
        if (cut <= centre) left_cut = std::max(left_cut, cut);
        if (cut > centre && right_cut < 0) right_cut = cut;
    }
    const auto left_limit_past = [&](std::int64_t cut) { return std::max(left_black, cut); };
    const auto right_limit_before = [&](std::int64_t cut) {
        return cut < 0 ? right_black : std::min(right_black, cut - 1);
    };
    std::int64_t left_limit = left_limit_past(left_cut);
    std::int64_t right_limit = right_limit_before(right_cut);
    if (left_limit >= centre || right_limit <= centre || black(centre)) return;
    Fit best = widening_fit(lo, hi, left_limit, right_limit, centre);
    // The next cut beyond `cut` on its side of the centre, or none.
    const auto cut_after = [&](std::int64_t cut) {
        for (std::int64_t c : cuts_) {
            if (c > cut) return c;
        }
        return std::int64_t{-1};
    };
    const auto cut_before = [&](std::int64_t cut) {
        std::int64_t previous = -1;
        for (std::int64_t c : cuts_) {
            if (c < cut) previous = c;
        }
        return previous;
    };
    // A cut inside a dissolve may be a jolt of a moving shot under it: its
    // step stands out from the neighbours', which the blend calms, yet carries
    // a small share of the dissolve's change. The dissolve then takes it in.
    const auto takes_in = [&](const Fit& wider, std::int64_t cut) {
        return wider.start < cut && cut < wider.end &&
               grid_distance(grid(cut - 1), grid(cut)) <=
                   options_.max_step_share * grid_distance(grid(wider.start - 1), grid(wider.end));
    };
    // The ramp crosses a cut it runs into when the wider ramp fits.
    if (right_cut >= 0 && right_limit == right_cut - 1 &&
        right_limit - best.end < options_.fit_margin) {
        const Fit wider =
            widening_fit(lo, hi, left_limit, right_limit_before(cut_after(right_cut)), centre);
        if (wider.error <= options_.max_fit_error && takes_in(wider, right_cut)) best = wider;
    }
    if (left_cut >= 0 && left_limit == left_cut && best.start - left_limit <= options_.fit_margin) {
        const Fit wider =
            widening_fit(lo, hi, left_limit_past(cut_before(left_cut)), right_limit, centre);
        if (wider.error <= options_.max_fit_error && takes_in(wider, left_cut)) best = wider;
    }
    // Between moving shots the ramp measured against its window's ends can
    // stop inside the dissolve; the dip of the fine detail gives the bounds
    // whatever the motion, where it fits a blend's closely over a long
    // dissolve. A run seen only in the detail stands on that fit alone.
    const std::int64_t around = std::max<std::int64_t>(3 * width_, 2 * (best.end - best.start));
    const auto dip = [&](std::int64_t left, std::int64_t right) {
        return detail_fit(std::max(left, centre - around), std::min(right, centre + around),
                          centre);
    };
    Fit shape = dip(left_limit, right_limit);
    // The dip crosses a cut that boxes it in when, across the cut, it fits a
    // blend's as closely as a dissolve seen in the detail alone must.
    const bool boxed_left = left_cut >= 0 && left_limit == left_cut;
    const bool boxed_right = right_cut >= 0 && right_limit == right_cut - 1;
    if (boxed_left || boxed_right) {
        const Fit wider = dip(boxed_left ? left_limit_past(cut_before(left_cut)) : left_limit,
                              boxed_right ? right_limit_before(cut_after(right_cut)) : right_limit);
        const bool across_left = boxed_left && wider.start < left_cut;
        const bool across_right = boxed_right && right_cut < wider.end;
        if ((across_left || across_right) && (!across_left || takes_in(wider, left_cut)) &&
            (!across_right || takes_in(wider, right_cut)) &&
            wider.error <= options_.max_detail_only_error &&
            wider.end - wider.start >= options_.min_detail_fit_length) {
            shape = wider;
        }
    }
    const bool shape_alone = shape.error <= options_.max_detail_only_error;
    if (!seen_on_grid_ && !shape_alone) return;
    // A ramp that fits all but exactly is no motion's: its bounds stand (the
    // dip of a blurred or detail-free picture's detail is shallow and loose).
    // A blend's detail dips where its ramp runs; when a well-fitted dip lies
    // more than twice a quarter of the ramp's length (at least 2 frames)
    // away, the light changed evenly: its gain ramps the grid exactly and
    // takes the detail down with it, never back up.
    const bool exact = best.error <= options_.exact_fit_error;
    const std::int64_t tolerance = std::max<std::int64_t>(2, (best.end - best.start) / 4);
    if (exact && shape.error <= options_.max_detail_fit_error &&
        std::max(std::abs(shape.start - best.start), std::abs(shape.end - best.end)) >
            2 * tolerance) {
        return;
    }
    if (!exact && (best.error <= options_.max_fit_error || (seen_in_detail_ && shape_alone)) &&
        shape.error <= options_.max_detail_fit_error &&
        shape.end - shape.start >= options_.min_detail_fit_length) {
        best = {shape.start, shape.end, std::min(best.error, options_.max_fit_error)};
    }
    const std::int64_t start = best.start;
    const std::int64_t end = best.end;
    const double error = best.error;
    if (error > options_.max_fit_error) {
        if (error <= 2 * options_.max_fit_error) {
            near_misses_.push_back(
                {start, end, options_.max_fit_error / error, NearMissKind::ramp});
        }
        return;
    }
    const double change = grid_distance(grid(start - 1), grid(end));
    if (change < options_.min_dissolve_change) return;
    // A dissolve moves in small even steps; a jump inside is a cut (unless it
    // is a flash over the dissolve).
    for (std::int64_t i = start; i <= end; ++i) {
        if (interrupted(i - 1) || interrupted(i)) continue;
        if (grid_distance(grid(i - 1), grid(i)) > options_.max_step_share * change) return;
    }
    if (middle_is(made_of_moved_parts, start - 1, end)) return;
    if (middle_is(smeared, start - 1, end)) return;
    // Ends taken past a flash next to the dissolve, whose washed-out frames
    // hold little detail.
    std::int64_t from = start - 1;
    std::int64_t to = end;
    while (from > oldest() && interrupted(from)) --from;
    while (to < newest_ && interrupted(to)) ++to;
    // Each end's detail is its sharpest frame of a few beyond the bound: a
    // handheld camera's jolts blur single frames, and a blurred end would
    // make the blend's middle look sharper than its pictures.
    const auto sharpest = [&](std::int64_t bound, int direction) {
        double most = details(bound);
        for (std::int64_t i = bound, n = 0;
             n < ANCHOR_FRAMES && i >= left_limit && i <= right_limit; i += direction) {
            if (interrupted(i)) continue;
            most = std::max(most, details(i));
            ++n;
        }
        return most;
    };
    const std::int64_t middle = (from + to) / 2;
    if (!interrupted(middle) &&
        sharper_than_a_blend(details(middle), sharpest(from, -1), sharpest(to, 1), options_)) {
        return;
    }
    // A fade to or from black may leave the last few frames of its ramp to
    // the fit's tolerance: black counts when the picture only darkens toward
    // it within the fade's own length.
    const auto lit = [this](std::int64_t i) { return brightness(i); };
    const std::int64_t reach = std::max<std::int64_t>(options_.quick_fade_frames, end - start);
    Transition t{start, end, reaches_black(start - 1, -1, reach, oldest(), newest_, options_, lit),
                 reaches_black(end, 1, reach, oldest(), newest_, options_, lit)};
    // A ramp between one picture in two exposures is the light changing; a
    // fade to or from black is one too, but an edit.
    if (!t.from_black && !t.to_black && middle_is(exposed_otherwise, from, to)) return;
    // A dissolve (not a fade) too short for the dip's fit to bound it still
    // dips: its middle frame, w of the way, holds about (1 - w)^2 a + w^2 b of
    // its ends' fine detail a and b, more only as far as the two pictures
    // share detail, and then the detail still follows a blend's curve. A short
    // ramp whose middle keeps far more and whose detail follows no blend's is
    // the shots' own motion (a camera swinging through footage, blurred at
    // speed). Measured against the blend at the middle's own w, not against
    // the ends' mean, the test holds for ends of any balance: between a
    // sharp and a soft picture the middle of a blend lies well above half
    // their mean.
    const double w = static_cast<double>(middle - start + 1) / static_cast<double>(end - start + 1);
    const double blend = (1 - w) * (1 - w) * details(from) + w * w * details(to);
    if (end - start < options_.min_detail_fit_length && !t.from_black && !t.to_black &&
        !interrupted(middle) && details(middle) > options_.max_short_middle_detail * blend &&
        detail_miss(std::max(left_limit, centre - around), std::min(right_limit, centre + around),
                    start, end) > options_.max_short_detail_miss) {
        return;
    }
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

// A fade from black after picture is the second half of a dip. When the way
// into that black was too quick for a cut or a fade to be found (a few frames
// out of heavy motion), it begins where the picture started dimming toward
// the black that the fade leaves at `from` (or within a quick fade before it).
void DissolveFinder::note_way_into_black(std::int64_t from)
{
    const int quick = options_.quick_fade_frames;
    const auto dimming = static_cast<float>(options_.dimming);
    std::int64_t first_black = from;
    while (first_black > from - quick && first_black > oldest() && !black(first_black)) {
        --first_black;
    }
    if (!black(first_black)) return;
    while (first_black > oldest() && black(first_black - 1)) --first_black;
    if (first_black == oldest()) return;  // black from the head: nothing to dip from
    std::int64_t first = first_black;
    for (int j = 0; j <= quick && first - 1 > oldest(); ++j) {
        if (brightness(first) >= dimming * brightness(first - 1)) break;
        --first;
    }
    ++first;
    if (!found_.empty() && found_.back().last >= first) return;
    for (std::int64_t cut : cuts_) {
        if (cut >= first && cut <= first_black) return;
    }
    found_.push_back({first, first_black, false, true});
}

// Whether `test` holds for the frame midway between frames `a` and `b` and
// those two, on their luma planes; false when a flash interrupted the middle.
bool DissolveFinder::middle_is(MiddleTest test, std::int64_t a, std::int64_t b) const
{
    if (interrupted((a + b) / 2)) return false;
    const auto& from = lumas_[index(a)];
    const auto& to = lumas_[index(b)];
    const auto& middle = lumas_[index((a + b) / 2)];
    if (picture_width_ <= 0 || middle.empty() || from.size() != middle.size() ||
        to.size() != middle.size()) {
        return false;
    }
    const int height = static_cast<int>(middle.size()) / picture_width_;
    const auto plane = [&](const std::vector<std::uint8_t>& luma) {
        return Plane{picture_width_, height, luma.data()};
    };
    return test(plane(middle), plane(from), plane(to), options_);
}

// The dissolve over frames lo..hi, starting at or before `centre` and ending
// after it, whose fine detail follows a blend's best: with w the share of
// the incoming picture, (1 - w)^2 a + w^2 b + 2 w (1 - w) c, a and b the
// detail of the pictures before and after (the mean of up to three frames
// beyond each bound), c what the two share (up to max_detail_correlation
// of the root of ab) or, below zero, what encoding smoothed out of the
// blended frames' faint half-strength texture (up to max_detail_loss of it:
// the dip of a compressed dissolve often runs deeper than a blend's), w
// rising evenly through the dissolve. Its
// error is the mean squared miss over the dissolve and detail_fit_margin
// frames beyond each bound, as a share of the squared mean of a and b.
// Motion leaves the detail of each picture nearly as it is, so the bounds
// do not depend on how the pictures move.
DissolveFinder::Fit DissolveFinder::detail_fit(std::int64_t lo, std::int64_t hi,
                                               std::int64_t centre) const
{
    Fit best;
    best.error = std::numeric_limits<double>::infinity();
    for (std::int64_t s = lo + 1; s <= centre; ++s) {
        for (std::int64_t e = std::max(centre + 1, s + 2); e <= hi; ++e) {
            const double error = detail_miss(lo, hi, s, e);
            if (error < best.error) best = {s, e, error};
        }
    }
    return best;
}

// The error of the blend's detail curve for the dissolve [s, e] over frames
// lo..hi, as detail_fit measures it.
double DissolveFinder::detail_miss(std::int64_t lo, std::int64_t hi, std::int64_t s,
                                   std::int64_t e) const
{
    const auto mean_detail = [&](std::int64_t a, std::int64_t b) {
        double sum = 0.0;
        int counted = 0;
        for (std::int64_t i = std::max(a, lo); i <= std::min(b, hi); ++i) {
            if (interrupted(i)) continue;
            sum += details(i);
            ++counted;
        }
        return counted > 0 ? sum / counted : details(std::clamp(a, lo, hi));
    };
    const double from = mean_detail(s - ANCHOR_FRAMES, s - 1);
    const double to = mean_detail(e, e + ANCHOR_FRAMES - 1);
    const double scale = 0.5 * (from + to);
    if (scale <= 0.0) return std::numeric_limits<double>::infinity();
    const double length = static_cast<double>(e - s + 1);
    const auto share = [&](std::int64_t i) {
        return std::clamp(static_cast<double>(i - s + 1) / length, 0.0, 1.0);
    };
    // The shared detail by least squares over the dissolve.
    double along = 0.0;
    double norm = 0.0;
    for (std::int64_t i = s; i < e; ++i) {
        if (interrupted(i)) continue;
        const double w = share(i);
        const double q = 2 * w * (1 - w);
        along += (details(i) - (1 - w) * (1 - w) * from - w * w * to) * q;
        norm += q * q;
    }
    const double scale_of_both = std::sqrt(from * to);
    const double shared = norm > 0.0
                              ? std::clamp(along / norm, -options_.max_detail_loss * scale_of_both,
                                           options_.max_detail_correlation * scale_of_both)
                              : 0.0;
    double sum = 0.0;
    int counted = 0;
    for (std::int64_t i = std::max(lo, s - 1 - options_.detail_fit_margin);
         i <= std::min(hi, e + options_.detail_fit_margin); ++i) {
        if (interrupted(i)) continue;
        const double w = share(i);
        const double model = (1 - w) * (1 - w) * from + w * w * to + 2 * w * (1 - w) * shared;
        sum += (details(i) - model) * (details(i) - model);
        ++counted;
    }
    return sum / std::max(counted, 1) / (scale * scale);
}

// Least-squares fit of a ramp: progress 0 before `start`, rising evenly to 1
// at `end` (frame start + j is j / (end - start + 1) of the way), over the
// frames lo..hi measured against the grids at lo and hi. A poor fit is motion,
// not a dissolve (mean squared miss, progress 0-1).
void DissolveFinder::fit(std::int64_t lo, std::int64_t hi, std::int64_t centre,
                         std::vector<double>& ramp, std::int64_t& start, std::int64_t& end,
                         double& error) const
{
    // Frames that a flash interrupted are no part of the ramp: they neither
    // anchor it nor count against it.
    std::int64_t from = lo;
    std::int64_t to = hi;
    while (from < centre && interrupted(from)) ++from;
    while (to > centre && interrupted(to)) --to;
    ramp.clear();
    for (std::int64_t i = lo; i <= hi; ++i) ramp.push_back(progress(grid(from), grid(to), i));
    std::int64_t counted = 0;
    for (std::int64_t i = lo; i <= hi; ++i) counted += interrupted(i) ? 0 : 1;
    error = std::numeric_limits<double>::infinity();
    for (std::int64_t s = lo + 1; s <= centre; ++s) {
        for (std::int64_t e = centre + 1; e <= hi; ++e) {
            double sum = 0.0;
            for (std::int64_t i = lo; i <= hi; ++i) {
                if (interrupted(i)) continue;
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
    error /= static_cast<double>(std::max<std::int64_t>(counted, 1));
}

}  // namespace raze::scene_detect
