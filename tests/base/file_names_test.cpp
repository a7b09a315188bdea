#include <gtest/gtest.h>

#include <string>

#include "base/file_names.h"

namespace raze::base {
namespace {

TEST(FileNames, ExtensionIsTheLastDotOfTheLastComponent)
{
    struct Case {
        std::string path;
        std::string separators;
        std::string stem;  // the path without its extension
    };
    const Case cases[] = {
        {"reel.mov", "/", "reel"},
        {"/a.b/reel.final.mp4", "/", "/a.b/reel.final"},
        {".mov", "/", ".mov"},  // leading dots belong to the name
        {"..mov", "/", "..mov"},
        {"dir/.hidden.mov", "/", "dir/.hidden"},
        {"dir.mov/reel", "/", "dir.mov/reel"},  // a dot in a folder is no extension
        {"C:\\a.b\\reel", "/\\", "C:\\a.b\\reel"},
        {"C:\\a.b\\reel", "/", "C:\\a"},  // a backslash is a name character here
        {"reel.", "/", "reel"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path.substr(0, extension_start(c.path, c.separators)), c.stem) << c.path;
    }
}

TEST(FileNames, SupportedVideosInAnyCase)
{
    for (const char* path : {"a.mov", "a.MOV", "b/c.Mp4", "d.mxf"}) {
        EXPECT_TRUE(is_supported_video(path)) << path;
    }
    for (const char* path : {".mov", "a.avi", "a.mov.txt", "a", "", "mov/a"}) {
        EXPECT_FALSE(is_supported_video(path)) << path;
    }
}

}  // namespace
}  // namespace raze::base
