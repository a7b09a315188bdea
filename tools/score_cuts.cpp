// Scores detect_cuts against clips with exact ground truth: every NAME.json in
// a folder names its clip ("file") and lists "cuts" (first frames of incoming
// shots), "dissolves" ([first blended frame, first frame wholly incoming]) and
// "hard_negatives" (frame spans where nothing is an edit).
//
//   score_cuts [--candidates] FOLDER
//
// Hard cuts count as found only on the exact frame. A dissolve counts when it
// overlaps the true span and each bound is within max(2, span / 4) frames.
//
// Then, over the whole folder, a line per class ("type") of the truth's
// "transitions" and "hard_positives": how many of those edits were found and
// missed; and per class of "hard_negatives": how many false edits fall inside
// its spans. A hard positive names its edit by "frame", or by "shot" (the edits
// into and out of that shot; found when both are).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "pipeline/cut_detect.h"

namespace {

namespace fs = std::filesystem;
using raze::base::Edit;

struct Tally {
    int found = 0;   // detections that match the truth
    int false_ = 0;  // detections that match nothing
    int missed = 0;  // truths that nothing matched

    Tally& operator+=(const Tally& o)
    {
        found += o.found;
        false_ += o.false_;
        missed += o.missed;
        return *this;
    }
    double precision() const { return found + false_ ? double(found) / (found + false_) : 1.0; }
    double recall() const { return found + missed ? double(found) / (found + missed) : 1.0; }
    double f1() const
    {
        const double p = precision(), r = recall();
        return p + r > 0 ? 2 * p * r / (p + r) : 0.0;
    }
};

bool dissolve_matches(const Edit& found, std::int64_t first, std::int64_t last)
{
    const std::int64_t span = last - first;
    const auto close = [span](std::int64_t a, std::int64_t b) {
        const std::int64_t miss = std::abs(a - b);
        return miss <= 2 || 4 * miss <= span;
    };
    const bool overlaps = found.start_frame < last && first < found.end_frame;
    return overlaps && close(found.start_frame, first) && close(found.end_frame, last);
}

// Pairs detections with truths one to one, first come first served; marks the
// detections `used` and the truths `taken`.
template <typename Truth, typename Match>
Tally score(const std::vector<Edit>& found, const std::vector<Truth>& truths, Match match,
            std::vector<bool>& used, std::vector<bool>& taken)
{
    Tally tally;
    taken.assign(truths.size(), false);
    for (std::size_t i = 0; i < found.size(); ++i) {
        bool hit = false;
        for (std::size_t t = 0; t < truths.size() && !hit; ++t) {
            if (!taken[t] && match(found[i], truths[t])) taken[t] = hit = true;
        }
        used[i] = hit;
        hit ? ++tally.found : ++tally.false_;
    }
    tally.missed = static_cast<int>(std::count(taken.begin(), taken.end(), false));
    return tally;
}

std::string line(const std::string& name, const Tally& cuts, const Tally& dissolves,
                 int on_negatives, double fps)
{
    return fmt::format(
        "{:<32} {:>5.3f} {:>5.3f} {:>5.3f}  {:>5.3f} {:>5.3f} {:>5.3f}  {:>4} {:>8.1f}", name,
        cuts.precision(), cuts.recall(), cuts.f1(), dissolves.precision(), dissolves.recall(),
        dissolves.f1(), on_negatives, fps);
}

// One class of the truth's labels, over all clips.
struct ClassTally {
    int count = 0;   // edits or spans of this class
    int found = 0;   // edits found
    int false_ = 0;  // false edits inside the spans
};
using Classes = std::map<std::string, ClassTally>;

// First frames of the truth edits a hard positive names; none when it names no edit.
std::vector<std::int64_t> positive_edits(const nlohmann::json& positive,
                                         const nlohmann::json& truth,
                                         const std::set<std::int64_t>& edits)
{
    std::vector<std::int64_t> frames;
    if (positive.contains("frame")) {
        frames.push_back(positive["frame"].get<std::int64_t>());
    } else if (positive.contains("shot") && truth.contains("shots")) {
        const auto& shots = truth["shots"];
        const auto shot = positive["shot"].get<std::size_t>();
        for (const std::size_t s : {shot, shot + 1}) {
            if (s < shots.size())
                frames.push_back(shots[s].at("out_first_frame").get<std::int64_t>());
        }
    }
    std::erase_if(frames, [&](std::int64_t f) { return !edits.contains(f); });
    return frames;
}

// True edits held by the edits found and the candidates together.
struct Held {
    int cuts = 0, true_cuts = 0;
    int dissolves = 0, true_dissolves = 0;
    int candidates = 0;

    Held& operator+=(const Held& o)
    {
        cuts += o.cuts;
        true_cuts += o.true_cuts;
        dissolves += o.dissolves;
        true_dissolves += o.true_dissolves;
        candidates += o.candidates;
        return *this;
    }
};

Held held_with_candidates(const std::vector<std::int64_t>& cuts,
                          const std::vector<std::pair<std::int64_t, std::int64_t>>& dissolves,
                          const std::vector<bool>& cut_taken,
                          const std::vector<bool>& dissolve_taken,
                          const std::vector<raze::pipeline::Candidate>& candidates)
{
    Held held{0, static_cast<int>(cuts.size()), 0, static_cast<int>(dissolves.size()),
              static_cast<int>(candidates.size())};
    for (std::size_t t = 0; t < cuts.size(); ++t) {
        held.cuts +=
            cut_taken[t] || std::any_of(candidates.begin(), candidates.end(), [&](const auto& c) {
                return c.edit.kind == "hard" && c.edit.start_frame == cuts[t];
            });
    }
    for (std::size_t t = 0; t < dissolves.size(); ++t) {
        const auto [first, last] = dissolves[t];
        held.dissolves += dissolve_taken[t] ||
                          std::any_of(candidates.begin(), candidates.end(), [&](const auto& c) {
                              return c.edit.kind == "hard"
                                         ? first <= c.edit.start_frame && c.edit.start_frame <= last
                                         : dissolve_matches(c.edit, first, last);
                          });
    }
    return held;
}

// The clip's length in minutes, from its truth's "frames" and "fps" ("N/D" or a number).
double truth_minutes(const nlohmann::json& truth)
{
    const std::string fps = truth.at("fps").is_string()
                                ? truth["fps"].get<std::string>()
                                : std::to_string(truth["fps"].get<double>());
    const std::size_t slash = fps.find('/');
    const double rate = slash == std::string::npos
                            ? std::stod(fps)
                            : std::stod(fps.substr(0, slash)) / std::stod(fps.substr(slash + 1));
    return truth.at("frames").get<double>() / rate / 60.0;
}

void print_classes(const std::map<std::string, Classes>& classes)
{
    std::cout << fmt::format("\n{:<15} {:<28} {:>5} {:>5} {:>6} {:>5}\n", "truth", "class", "count",
                             "found", "missed", "false");
    for (const char* kind : {"transitions", "hard_positives", "hard_negatives"}) {
        if (!classes.contains(kind)) continue;
        for (const auto& [name, c] : classes.at(kind)) {
            const bool spans = std::string_view(kind) == "hard_negatives";
            std::cout << fmt::format("{:<15} {:<28} {:>5} {:>5} {:>6} {:>5}\n", kind, name, c.count,
                                     spans ? "-" : std::to_string(c.found),
                                     spans ? "-" : std::to_string(c.count - c.found),
                                     spans ? std::to_string(c.false_) : "-");
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool with_candidates = argc == 3 && std::string_view(argv[1]) == "--candidates";
    if (argc != 2 && !with_candidates) {
        std::cerr << "usage: score_cuts [--candidates] FOLDER\n";
        return 2;
    }
    const char* folder = argv[argc - 1];
    if (std::error_code error; !fs::is_directory(folder, error)) {
        std::cerr << "score_cuts: \"" << folder << "\" is not a folder of clips with truth\n";
        return 2;
    }
    std::vector<fs::path> truths;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".json") truths.push_back(entry.path());
    }
    std::sort(truths.begin(), truths.end());

    std::cout << fmt::format("{:<32} {:>5} {:>5} {:>5}  {:>5} {:>5} {:>5}  {:>4} {:>8}\n", "clip",
                             "cut P", "R", "F1", "dis P", "R", "F1", "neg", "frames/s");
    Tally all_cuts, all_dissolves;
    Held held;
    double picture_minutes = 0.0;
    std::map<std::string, Classes> classes;  // by the truth field the class comes from
    int all_negatives = 0;
    std::int64_t all_frames = 0;
    double all_seconds = 0.0;
    for (const auto& path : truths) {
        nlohmann::json truth;
        std::ifstream(path) >> truth;
        const fs::path video = path.parent_path() / truth.at("file").get<std::string>();
        std::int64_t frames = 0;
        const auto begin = std::chrono::steady_clock::now();
        std::vector<Edit> edits;
        std::vector<raze::pipeline::Candidate> candidates;
        try {
            auto found =
                raze::pipeline::detect_cuts(video.string(), raze::base::CONTENT_DETECTOR_THRESHOLD,
                                            [&](std::int64_t, std::int64_t) { ++frames; });
            edits = std::move(found.edits);
            candidates = std::move(found.candidates);
        } catch (const std::exception& e) {
            std::cerr << video.string() << ": " << e.what() << "\n";
            return 1;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

        std::vector<Edit> hard, dissolves;
        for (const Edit& e : edits) (e.kind == "hard" ? hard : dissolves).push_back(e);
        std::vector<bool> hard_used(hard.size()), dissolve_used(dissolves.size());
        std::vector<bool> cut_taken, dissolve_taken;
        const auto true_cuts = truth.at("cuts").get<std::vector<std::int64_t>>();
        const auto true_dissolves =
            truth.at("dissolves").get<std::vector<std::pair<std::int64_t, std::int64_t>>>();
        const Tally cuts = score(
            hard, true_cuts, [](const Edit& e, std::int64_t c) { return e.start_frame == c; },
            hard_used, cut_taken);
        const Tally dis = score(
            dissolves, true_dissolves,
            [](const Edit& e, const auto& d) { return dissolve_matches(e, d.first, d.second); },
            dissolve_used, dissolve_taken);

        if (with_candidates) {
            for (const auto& c : candidates) {
                std::cout << fmt::format("  candidate {:>6} {:>5.2f} {}\n", c.edit.start_frame,
                                         c.strength, c.why);
            }
            held += held_with_candidates(true_cuts, true_dissolves, cut_taken, dissolve_taken,
                                         candidates);
            picture_minutes += truth_minutes(truth);
        }

        // Truth edits by first frame, and those found.
        std::set<std::int64_t> true_starts, found_starts;
        for (std::size_t t = 0; t < true_cuts.size(); ++t) {
            true_starts.insert(true_cuts[t]);
            if (cut_taken[t]) found_starts.insert(true_cuts[t]);
        }
        for (std::size_t t = 0; t < true_dissolves.size(); ++t) {
            true_starts.insert(true_dissolves[t].first);
            if (dissolve_taken[t]) found_starts.insert(true_dissolves[t].first);
        }
        for (const auto& t : truth.value("transitions", nlohmann::json::array())) {
            const auto first =
                (t.contains("frame") ? t["frame"] : t.at("span")[0]).get<std::int64_t>();
            ClassTally& c = classes["transitions"][t.at("type").get<std::string>()];
            ++c.count;
            c.found += found_starts.contains(first);
        }
        for (const auto& p : truth.value("hard_positives", nlohmann::json::array())) {
            const auto named = positive_edits(p, truth, true_starts);
            if (named.empty()) continue;
            ClassTally& c = classes["hard_positives"][p.at("type").get<std::string>()];
            ++c.count;
            c.found += std::all_of(named.begin(), named.end(),
                                   [&](std::int64_t f) { return found_starts.contains(f); });
        }

        // False edits that land on something known not to be an edit: once in
        // the clip's count, and once in each class whose span they touch.
        int on_negatives = 0;
        const auto negatives = truth.value("hard_negatives", nlohmann::json::array());
        for (const auto& n : negatives)
            ++classes["hard_negatives"][n.at("type").get<std::string>()].count;
        const auto count_negatives = [&](const std::vector<Edit>& list,
                                         const std::vector<bool>& used) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (used[i]) continue;
                std::set<std::string> touched;
                for (const auto& negative : negatives) {
                    const auto span = negative.at("frames");
                    if (list[i].start_frame <= span[1].get<std::int64_t>() &&
                        list[i].end_frame >= span[0].get<std::int64_t>()) {
                        touched.insert(negative.at("type").get<std::string>());
                    }
                }
                on_negatives += !touched.empty();
                for (const auto& type : touched) ++classes["hard_negatives"][type].false_;
            }
        };
        count_negatives(hard, hard_used);
        count_negatives(dissolves, dissolve_used);

        std::cout << line(path.stem().string(), cuts, dis, on_negatives, double(frames) / seconds)
                  << "\n";
        all_cuts += cuts;
        all_dissolves += dis;
        all_negatives += on_negatives;
        all_frames += frames;
        all_seconds += seconds;
    }
    std::cout
        << line("TOTAL", all_cuts, all_dissolves, all_negatives, double(all_frames) / all_seconds)
        << fmt::format(
               "\ncuts: {} found, {} false, {} missed; dissolves: {} found, {} false, {} missed\n",
               all_cuts.found, all_cuts.false_, all_cuts.missed, all_dissolves.found,
               all_dissolves.false_, all_dissolves.missed);
    print_classes(classes);
    if (with_candidates) {
        std::cout << fmt::format(
            "\nwith candidates: {} of {} true cuts ({:.1f} %) and {} of {} true dissolves held by "
            "edits + candidates; {} candidates in {:.2f} minutes, {:.2f} a minute\n",
            held.cuts, held.true_cuts, 100.0 * held.cuts / std::max(held.true_cuts, 1),
            held.dissolves, held.true_dissolves, held.candidates, picture_minutes,
            held.candidates / std::max(picture_minutes, 1e-9));
    }
    return 0;
}
