// Writes, as CSV on standard output, what the learned cut scorer is told of
// every frame the cut rule nearly took, in the clips of folders with exact
// ground truth (NAME.json naming its clip in "file" and listing "cuts"), with
// a label: 1 when the frame is a true cut. tools/train_cut_scorer.py trains
// the scorer on it.
//
//   cut_features FOLDER... > features.csv
//
// Frames are placed as the detector places them (on the stream's time grid
// when they do not come at a constant rate), so labels and truth agree.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "pipeline/cut_detect_internal.h"
#include "scene_detect/frame_source.h"
#include "scene_detect/scene_detector.h"

namespace {

namespace fs = std::filesystem;
namespace sd = raze::scene_detect;

void write_folder(const fs::path& folder)
{
    std::vector<fs::path> truths;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".json") truths.push_back(entry.path());
    }
    std::sort(truths.begin(), truths.end());
    for (const auto& path : truths) {
        nlohmann::json truth;
        std::ifstream(path) >> truth;
        const auto cuts = truth.at("cuts").get<std::set<std::int64_t>>();
        sd::FrameSource video((path.parent_path() / truth.at("file").get<std::string>()).string());
        sd::SceneDetector run;
        run.add_content_detector();
        run.add_adaptive_detector();
        std::vector<std::optional<std::int64_t>> times;
        run.detect(video, [&](const sd::Picture&, const sd::Position&) {
            times.push_back(video.presentation_time());
        });
        const auto rate = video.frame_rate();
        const auto grid = raze::pipeline::_grid_positions(times, video.time_base(), rate, rate);
        for (const sd::ScoredNearMiss& scored : run.record().scored) {
            const std::int64_t frame =
                grid.empty() ? scored.frame : grid[static_cast<std::size_t>(scored.frame)];
            std::cout << fmt::format("{},{},{},{},{:.9g}", folder.filename().string(),
                                     path.stem().string(), frame, int(cuts.contains(frame)),
                                     scored.probability);
            for (const float value : scored.features) std::cout << fmt::format(",{:.9g}", value);
            std::cout << "\n";
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: cut_features FOLDER... > features.csv\n";
        return 2;
    }
    std::cout << "part,clip,frame,label,probability";
    for (const char* name : sd::CUT_FEATURE_NAMES) std::cout << "," << name;
    std::cout << "\n";
    try {
        for (int i = 1; i < argc; ++i) {
            // The folder's name labels its rows: "tune/" is the part "tune".
            const fs::path folder = fs::path(argv[i]).lexically_normal();
            write_folder(folder.has_filename() ? folder : folder.parent_path());
        }
    } catch (const std::exception& e) {
        std::cerr << "cut_features: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
