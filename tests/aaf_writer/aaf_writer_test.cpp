/*
 * Writes small AAF files into temporary folders and checks them from outside, with Python scripts
 * that read the result back. Each file is made by a callback that write_aaf_file runs on an open
 * AafFile, where mobs, slots and clips are created and linked. build_small supplies the shared
 * structure and counting_wave the audio it imports. The remaining tests make the callback or the
 * later writing fail and expect the exception to reach the caller of write_aaf_file.
 */
#include "aaf_writer/aaf_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

#include "aaf/pro_tools_profile.h"
#include "aaf_objects/dump.h"
#include "errors/errors.h"
#include "test_support.h"
#include "wave/wave_writer.h"

namespace raze::aaf_writer {
namespace {

const std::filesystem::path SOURCE_DIR = RAZE_SOURCE_DIR;
const std::string READER = (SOURCE_DIR / "tests/aaf/aaf_reader.py").string();

const Identity IDENTITY{"Company", "Product", "2.5", 2, 5};

// A mono 24-bit 48 kHz WAVE of `frames` frames whose samples count up, so
// that a misplaced byte shows.
std::string counting_wave(std::int64_t frames)
{
    std::string file;
    // The writer hands its output to this lambda, which appends to the local string by reference,
    // so the string has to be declared before the writer and outlive it.
    wave::WaveWriter writer([&file](std::string_view bytes) { file += bytes; });
    writer.set_sample_width(3);
    std::string samples;
    // Three bytes per frame. 253 is not a multiple of 3, so the pattern starts again on a frame
    // boundary only every 253 frames, and a shift by one byte or one frame changes the data.
    for (std::int64_t i = 0; i < 3 * frames; ++i) samples += static_cast<char>(i % 253);
    writer.begin(frames);
    writer.write_frames(samples);
    writer.close();
    return file;
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the function returns. An existing file is truncated, which the shortening test
    // relies on.
    std::ofstream(path, std::ios::binary) << bytes;
}

nlohmann::json read_back(const std::filesystem::path& file)
{
    auto result = test::run_python({READER, file.string(), "--json", "--check-zero"});
    // The expectation does not stop the function. If the reader fails without printing JSON, parse
    // throws and ends the test there.
    EXPECT_TRUE(result.succeeded()) << "aaf_reader.py refused " << file;
    return nlohmann::json::parse(result.standard_output);
}

// The three-level structure the builder makes, small: a source mob with the
// WAVE, a master mob playing it, a composition with a clip and a gap.
void build_small(AafFile& file, const std::filesystem::path& wave, std::int64_t frames)
{
    const Rational rate{48000, 1};
    auto source = file.create_source_mob();
    file.set_name(source, "Silence");
    file.add_mob(source);
    // No slot is created for the source mob in this function, yet the file read back has one with
    // a SourceClip, so the import makes it. The master clip below refers to it as slot 1.
    file.import_wave_essence(source, wave, rate);

    auto master = file.create_master_mob();
    file.set_name(master, "Silence");
    file.add_mob(master);
    auto master_clip = file.create_source_clip();
    file.set_length(master_clip, frames);
    file.set_source(master_clip, source, 1);
    // The segment is moved into the slot, so its length and source have to be set before this
    // call.
    file.set_segment(file.create_timeline_slot(master, rate, 1), std::move(master_clip));

    auto composition = file.create_composition_mob();
    file.set_name(composition, "Output");
    file.add_mob(composition);
    for (std::uint32_t id = 1; id <= 2; ++id) {
        auto slot = file.create_timeline_slot(composition, rate, id);
        file.set_slot_name(slot, "Track " + std::to_string(id));
        auto sequence = file.create_sequence(frames);
        auto clip = file.create_source_clip();
        // Clip and gap together fill the sequence: with 5000 frames, 4996 + 4.
        file.set_length(clip, frames - 4);
        file.set_start_time(clip, 0);
        file.set_source(clip, master, 1);
        auto gap = file.create_filler();
        file.set_length(gap, 4);
        // Track 1 gets clip then gap, track 2 gap then clip. The second call picks the object that
        // the first one left, so neither is moved twice.
        file.append_component(sequence, std::move(id == 1 ? clip : gap));
        file.append_component(sequence, std::move(id == 1 ? gap : clip));
        file.set_segment(slot, std::move(sequence));
    }
}

// The Header's dump with what changes from run to run masked.
std::string stable_header_dump(const AafFile& file)
{
    const auto& header = *file.root().get<aaf_objects::StrongRef>(0x0002).object;
    std::string text = aaf_objects::dump(header);
    // Matches 48 hex digits: the fixed first 32 and the 16 after them. An ID is 64 digits long, so
    // its last 16 stay outside the match.
    text = std::regex_replace(text, std::regex("060a2b340101010101010f0013000000[0-9a-f]{16}"),
                              "<mob id>");
    text = std::regex_replace(
        text, std::regex("(LastModified|CreationTime|Date|GenerationAUID|Platform) = [0-9a-f]+"),
        "$1 = <varies>");
    return text;
}

TEST(AafWriter, SmallFileReadsBackWithItsEssence)
{
    test::TempDir dir;
    constexpr std::int64_t frames = 5000;  // 15000 bytes: past the mini-stream cutoff
    write_bytes(dir / "master.wav", counting_wave(frames));
    std::string dumped;
    write_aaf_file(dir / "small.aaf", IDENTITY, aaf::pro_tools_profile(), [&](AafFile& file) {
        build_small(file, dir / "master.wav", frames);
        // The dump is taken inside the callback, where the AafFile is at hand, and compared after
        // writing.
        dumped = stable_header_dump(file);
    });
    EXPECT_EQ(dumped, test::golden(SOURCE_DIR / "tests/aaf_writer/golden/small.dump.txt", dumped));

    const auto aaf = read_back(dir / "small.aaf");
    const auto& mobs = aaf["mobs"];
    // Stops the test on a wrong count, since the lines below index into the array.
    ASSERT_EQ(mobs.size(), 3u);
    // MobIDs ascend in creation order, so readers list the mobs so.
    EXPECT_EQ(mobs[0]["class"], "SourceMob");
    EXPECT_EQ(mobs[1]["class"], "MasterMob");
    EXPECT_EQ(mobs[2]["class"], "CompositionMob");
    EXPECT_EQ(mobs[2]["UsageCode"], "Usage_TopLevel");

    const auto& descriptor = mobs[0]["EssenceDescription"];
    EXPECT_EQ(descriptor["class"], "PCMDescriptor");
    EXPECT_EQ(descriptor["Channels"], 1);
    EXPECT_EQ(descriptor["QuantizationBits"], 24);
    EXPECT_EQ(descriptor["BlockAlign"], 3);
    // Bytes per second, not bits: 48000 frames of 3 bytes.
    EXPECT_EQ(descriptor["AverageBPS"], 144000);
    EXPECT_EQ(descriptor["Length"], frames);
    EXPECT_EQ(descriptor["SampleRate"], "48000/1");
    EXPECT_EQ(descriptor["AudioSamplingRate"], "48000/1");
    EXPECT_EQ(descriptor["ContainerFormat"], "ContainerDef_AAFKLV");
    const auto& source_clip = mobs[0]["Slots"][0]["Segment"];
    EXPECT_EQ(source_clip["class"], "SourceClip");
    EXPECT_EQ(source_clip["Length"], frames);

    const auto& master_clip = mobs[1]["Slots"][0]["Segment"];
    // The reader gives SourceID as a position in its list of mobs, so 0 is the source mob.
    EXPECT_EQ(master_clip["SourceID"], 0);
    EXPECT_EQ(master_clip["SourceMobSlotID"], 1);
    const auto& tracks = mobs[2]["Slots"];
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[1]["SlotName"], "Track 2");
    EXPECT_EQ(tracks[1]["PhysicalTrackNumber"], 2);
    // Track 2 starts with the gap, so its clip is component 1. It refers to mob 1, the master mob.
    EXPECT_EQ(tracks[1]["Segment"]["Components"][1]["SourceID"], 1);

    ASSERT_EQ(aaf["essence_data"].size(), 1u);
    EXPECT_EQ(aaf["essence_data"][0]["Mob"], 0);
    EXPECT_EQ(aaf["essence_data"][0]["Size"], 3 * frames);
    EXPECT_EQ(aaf["essence_data"][0]["AllZero"], false);

    // The Data stream holds the WAVE's sample bytes exactly, without header.
    const auto digest = [](const std::vector<std::string>& args) {
        auto result = test::run_python(args);
        EXPECT_TRUE(result.succeeded());
        return result.standard_output;
    };
    // Skips the 44 header bytes and hashes the rest. The 15000 sample bytes are an even number, so
    // no pad byte follows them.
    const auto samples = digest({"-c",
                                 "import hashlib,sys; d=open(sys.argv[1],'rb').read()[44:]; "
                                 "print(hashlib.sha1(d).hexdigest())",
                                 (dir / "master.wav").string()});
    const auto structure = digest(
        {(SOURCE_DIR / "tests/aaf/aaf_structure.py").string(), (dir / "small.aaf").string()});
    // A SHA-1 digest has 40 hex digits; substr drops the line end that print adds.
    EXPECT_NE(structure.find("2702 stream 15000 bytes sha1 " + samples.substr(0, 40)),
              std::string::npos);
}

TEST(AafWriter, BrokenWaveFilesAreRefused)
{
    test::TempDir dir;
    const auto whole = counting_wave(1000);
    // The header still announces all 1000 frames, but the last 10 of the 3000 sample bytes are
    // gone.
    write_bytes(dir / "truncated.wav", whole.substr(0, whole.size() - 10));
    write_bytes(dir / "text.wav", "not a wave file at all, just text");
    for (const char* name : {"truncated.wav", "text.wav", "missing.wav"}) {
        EXPECT_THROW(
            write_aaf_file(dir / "out.aaf", IDENTITY, aaf::pro_tools_profile(),
                           [&](AafFile& file) {
                               auto mob = file.create_source_mob();
                               file.add_mob(mob);
                               file.import_wave_essence(mob, dir / name, Rational{48000, 1});
                           }),
            IoError)
            << name;
    }
}

TEST(AafWriter, WaveShortenedAfterImportFailsTheFile)
{
    test::TempDir dir;
    const auto whole = counting_wave(5000);
    write_bytes(dir / "master.wav", whole);
    EXPECT_THROW(write_aaf_file(dir / "out.aaf", IDENTITY, aaf::pro_tools_profile(),
                                [&](AafFile& file) {
                                    build_small(file, dir / "master.wav", 5000);
                                    // The import has already succeeded on the whole file at this
                                    // point, so the expected error can only come from reading the
                                    // samples again after the callback returns.
                                    write_bytes(dir / "master.wav", whole.substr(0, 9000));
                                }),
                 IoError);
    // No incomplete file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(AafWriter, EditRatesMustFitTheFile)
{
    // A zero denominator, a negative one, and a numerator of 2147483648, one more than a signed
    // 32-bit field holds.
    for (const Rational rate :
         {Rational{1, 0}, Rational{1, -1}, Rational{std::int64_t{1} << 31, 1}}) {
        test::TempDir dir;
        EXPECT_THROW(write_aaf_file(dir / "out.aaf", IDENTITY, aaf::pro_tools_profile(),
                                    [&](AafFile& file) {
                                        auto mob = file.create_composition_mob();
                                        file.create_timeline_slot(mob, rate, 1);
                                    }),
                     InvalidValueError)
            << rate.num << "/" << rate.den;
    }
}

}  // namespace
}  // namespace raze::aaf_writer
