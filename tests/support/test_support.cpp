/*
 * Gives the test suites guards for process-wide state, small video clips, byte and golden-file
 * readers and a way to read edits back out of an AAF. The guards save the old state when built and
 * restore it when destroyed, so nested ones must end in reverse order, as locals do. Both clip
 * makers go through run_ffmpeg, which turns a failed run into an exception, while the AAF reader
 * starts its script through run_python and checks the result itself.
 */
#include "test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform_utils/process.h"

namespace raze::test {

namespace {

// An empty string still sets the variable, to an empty value; only nullopt removes it.
void set_env(const char* name, const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

}  // namespace

// Only the pointer to the name is kept, and the destructor uses it again, so the name must outlive
// the guard, as a string literal does.
ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
{
    // The old value is copied before the change, because setenv may invalidate the pointer that
    // getenv returned. A variable that was not set leaves old_ empty, so the destructor unsets it
    // again.
    if (const char* old = std::getenv(name)) {
        old_ = old;
    }
    set_env(name_, value);
}

ScopedEnv::~ScopedEnv()
{
    set_env(name_, old_);
}

ScopedWorkingDir::ScopedWorkingDir(const std::filesystem::path& folder)
    : old_(std::filesystem::current_path())
{
    // If this throws, the constructor fails and the destructor does not run; the working folder is
    // then still the old one.
    std::filesystem::current_path(folder);
}

ScopedWorkingDir::~ScopedWorkingDir()
{
    std::filesystem::current_path(old_);
}

void run_ffmpeg(const std::vector<std::string>& args)
{
    std::vector<std::string> full{"-y", "-v", "error", "-nostdin"};
    full.insert(full.end(), args.begin(), args.end());
    auto result = platform_utils::run_captured("ffmpeg", full);
    if (!result.succeeded()) {
        std::string joined;
        for (const auto& arg : args) joined += " " + arg;
        throw std::runtime_error("ffmpeg failed:" + joined);
    }
}

void make_shots_clip(const std::filesystem::path& out, const std::vector<std::string>& shots,
                     int rate)
{
    std::vector<std::string> args;
    std::string inputs;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // In lavfi the first option follows "=" and later ones follow ":". So "testsrc2" becomes
        // "testsrc2=s=160x90..." and "color=c=red" becomes "color=c=red:s=160x90...".
        const char joiner = shots[i].find('=') == std::string::npos ? '=' : ':';
        args.insert(args.end(),
                    {"-f", "lavfi", "-i",
                     shots[i] + joiner + "s=160x90:r=" + std::to_string(rate) + ":d=1"});
        inputs += "[" + std::to_string(i) + "]";
    }
    args.insert(args.end(), {"-filter_complex",
                             inputs + "concat=n=" + std::to_string(shots.size()) + ":v=1:a=0",
                             "-c:v", "libx264", "-pix_fmt", "yuv420p", out.string()});
    run_ffmpeg(args);
}

std::uint64_t read_le(std::string_view bytes, std::size_t at, int size)
{
    std::uint64_t value = 0;
    // Starts at the highest byte and shifts it up as lower ones join: bytes 34 12 give 0x12, then
    // 0x1234. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended, and
    // at() throws std::out_of_range past the end.
    for (int i = size - 1; i >= 0; --i) {
        value =
            (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

std::string golden(const std::filesystem::path& path, const std::string& actual)
{
    const char* update = std::getenv("RAZE_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the new content is on disk
        // before it is read back below.
        std::ofstream(path, std::ios::binary) << actual;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

platform_utils::ProcessResult run_python(const std::vector<std::string>& args)
{
    return platform_utils::run_captured(RAZE_PYTHON3, args);
}

std::vector<base::Edit> edits_in_aaf(const std::filesystem::path& file,
                                     std::int64_t samples_per_frame)
{
    const auto result = run_python(
        {std::string(RAZE_SOURCE_DIR) + "/tests/aaf/aaf_reader.py", file.string(), "--json"});
    if (!result.succeeded()) {
        throw std::runtime_error("aaf_reader.py refused " + file.string());
    }
    const auto aaf = nlohmann::json::parse(result.standard_output);
    std::vector<std::int64_t> starts;
    std::vector<std::int64_t> ends;
    for (const auto& mob : aaf["mobs"]) {
        if (mob["class"] != "CompositionMob") continue;
        for (const auto& slot : mob["Slots"]) {
            if (!slot["Segment"].contains("Components")) continue;  // the timecode track
            // Position in the track in samples; every component moves it on, but only source clips
            // give edit bounds.
            std::int64_t at = 0;
            const std::int64_t total = slot["Segment"]["Length"];
            for (const auto& component : slot["Segment"]["Components"]) {
                const std::int64_t length = component["Length"];
                if (component["class"] == "SourceClip") {
                    // The start of the first shot and the end of the last are no edits, so
                    // positions 0 and total are left out. At 1920 samples a frame, an outgoing
                    // clip ending at 67200 and an incoming one starting at 48000 give a dissolve
                    // from frame 25 to 35.
                    if (at > 0) starts.push_back(at / samples_per_frame);
                    if (at + length < total) ends.push_back((at + length) / samples_per_frame);
                }
                at += length;
            }
        }
    }
    // The tracks are walked one after the other, so positions from different tracks are out of
    // order until sorted.
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    if (starts.size() != ends.size()) {
        throw std::runtime_error("the clips of " + file.string() + " do not pair into edits");
    }
    std::vector<base::Edit> edits;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        edits.push_back({starts[i], ends[i], starts[i] == ends[i] ? "hard" : "dissolve", {}});
    }
    return edits;
}

std::string make_weak_cut_video(const std::filesystem::path& folder)
{
    const std::string path = (folder / "weak cut.mp4").string();
    // Three inputs of 50 frames each put the cuts at frames 50 and 100. The geq filter adds 3 to
    // luma where Y/20 rounds down to an odd number, so rows 0-19 stay and rows 20-39 rise. The
    // chroma expressions are spelled out because geq would otherwise apply the luma expression to
    // chroma too.
    run_ffmpeg({"-f", "lavfi", "-i", "smptebars=s=320x180:r=25:d=2", "-f", "lavfi", "-i",
                "smptebars=s=320x180:r=25:d=2", "-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=2",
                "-filter_complex",
                "[0]format=yuv444p[a];[1]format=yuv444p,geq=lum='lum(X,Y)+3*mod(floor(Y/20),2)':"
                "cb='cb(X,Y)':cr='cr(X,Y)'[b];[2]format=yuv444p[c];[a][b][c]concat=n=3:v=1:a=0",
                "-c:v", "libx264", "-pix_fmt", "yuv420p", path});
    return path;
}

std::filesystem::path shared_dir()
{
    return std::filesystem::path(RAZE_SHARED_DIR);
}

}  // namespace raze::test
