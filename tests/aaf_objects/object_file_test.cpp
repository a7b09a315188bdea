/*
 * Writes small object trees with ObjectFileWriter and checks the files and the folder around them.
 * The tree of fixture_tree is compared with golden texts twice, as a dump from memory and as the
 * structure a Python script reads from the file. Another test holds the meta dictionary against
 * that of a reference file. The last two make the writer fail, once in the middle of a write and
 * once on opening.
 */
#include "aaf_objects/file_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "aaf_objects/dump.h"
#include "aaf_objects/header.h"
#include "aaf_objects/meta_dictionary.h"
#include "aaf_objects/values.h"
#include "errors/errors.h"
#include "test_support.h"

namespace raze::aaf_objects {
namespace {

const std::filesystem::path SOURCE_DIR = RAZE_SOURCE_DIR;
const std::filesystem::path GOLDEN_DIR = SOURCE_DIR / "tests/aaf_objects/golden";
const std::string STRUCTURE_SCRIPT = (SOURCE_DIR / "tests/aaf/aaf_structure.py").string();

std::string structure_of(const std::filesystem::path& file)
{
    auto result = test::run_python({STRUCTURE_SCRIPT, file.string()});
    EXPECT_TRUE(result.succeeded()) << "aaf_structure.py failed on " << file;
    return result.standard_output;
}

std::string lines_starting_with(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    std::string line, kept;
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) kept += line + "\n";
    }
    return kept;
}

constexpr ClassId Thing{auid("11111111-2222-3333-4444-555555555555"), "Thing"};
constexpr PropertyId Things{0x7001, "Things"};
constexpr PropertyId Children{0x7002, "ChildrenWithAVeryLongName"};
constexpr PropertyId Key{0x7003, "Key"};
constexpr PropertyId Peer{0x7004, "Peer"};
constexpr PropertyId Peers{0x7005, "Peers"};
constexpr PropertyId Bytes{0x7006, "Bytes"};
constexpr PropertyId Only{0x7007, "Only"};

ObjectPtr thing(char key)
{
    auto object = make_object(Thing.id, Thing.name);
    // The key is four equal bytes, "aaaa" for 'a'. The weak references in fixture_tree name their
    // targets by the same string, so both must change together.
    object->set(Key, Data{std::string(4, key)});
    return object;
}

// A tree with every stored form: data, strong reference, vector, set (keys
// given out of order), weak reference and weak vector into the set, and data
// streams below and above the mini-stream cutoff.
ObjectPtr fixture_tree()
{
    auto root = make_object(classes::Root.id, classes::Root.name);
    auto holder = thing('h');
    StrongRefSet set{Key.pid, {}};
    set.objects.push_back(thing('b'));
    set.objects.push_back(thing('a'));
    set.objects.push_back(thing('c'));
    holder->set(Things, std::move(set));
    StrongRefVector vector;
    vector.objects.push_back(thing('x'));
    vector.objects.push_back(thing('y'));
    holder->set(Children, std::move(vector));
    // The path to the set starts at the root: property 0x0002, where the holder is attached at the
    // end of this function, then Things. Key.pid is the property that identifies an object in the
    // set. With the holder attached elsewhere, the path would no longer lead to the set.
    const WeakTarget target{{0x0002, Things.pid}, Key.pid};
    holder->set(Peer, WeakRef{target, std::string(4, 'a')});
    holder->set(Peers, WeakRefVector{target, {std::string(4, 'c'), std::string(4, 'b')}});
    auto pattern = [](std::uint64_t size) {
        // size is captured by value because the inner function runs after pattern has returned.
        return Stream{size, [size](const std::function<void(std::string_view)>& emit) {
                          std::string block;
                          // A period of 251, a prime, is out of step with blocks of 512 or 4096
                          // bytes, so swapping two neighbouring blocks would change the content.
                          for (std::uint64_t i = 0; i < size; ++i)
                              block += static_cast<char>(i % 251);
                          // The bytes come in two uneven pieces, 33 and 67 for a size of 100, so
                          // the writer has to join pieces that do not end on a sector boundary.
                          emit(std::string_view(block).substr(0, size / 3));
                          emit(std::string_view(block).substr(size / 3));
                      }};
    };
    holder->set(Bytes, pattern(100));
    auto only = thing('o');
    only->set(Bytes, pattern(70000));
    holder->set(Only, StrongRef{std::move(only)});
    root->set({0x0002, "Header"}, StrongRef{std::move(holder)});
    return root;
}

TEST(ObjectFile, WrittenTreeReadsBackWithEveryStoredForm)
{
    test::TempDir dir;
    const auto tree = fixture_tree();
    ObjectFileWriter(dir / "tree.aaf").write(*tree);

    EXPECT_EQ(dump(*tree), test::golden(GOLDEN_DIR / "fixture_tree.dump.txt", dump(*tree)));
    const auto structure = structure_of(dir / "tree.aaf");
    EXPECT_EQ(structure, test::golden(GOLDEN_DIR / "fixture_tree.structure.txt", structure));
}

TEST(ObjectFile, MetaDictionaryIsTheReferenceFilesOne)
{
    test::TempDir dir;
    const std::tm when{};
    const auto root = make_file_root({"Company", "Product", "1.0", 1, 0}, {}, {}, when);
    ObjectFileWriter(dir / "frame.aaf").write(*root);

    const auto ours = lines_starting_with(structure_of(dir / "frame.aaf"), "/0001");
    const auto reference = lines_starting_with(
        structure_of(test::shared_dir() / "aaf-reference/reference_worked_example.aaf"), "/0001");
    // Two empty texts would also be equal, so this makes sure there is something to compare.
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, reference);

    const auto meta = dump(*make_meta_dictionary());
    EXPECT_EQ(meta, test::golden(GOLDEN_DIR / "meta_dictionary.dump.txt", meta));
}

TEST(ObjectFile, FailedWriteLeavesTheEarlierFileAndNoPartialOne)
{
    test::TempDir dir;
    std::ofstream(dir / "bad.aaf") << "earlier";
    auto root = make_object(classes::Root.id, classes::Root.name);
    // The stream announces 10 bytes but emits 5, a mismatch that shows only once its bytes are
    // being produced and not when the property is set.
    root->set({0x0002, "Data"}, Stream{10, [](const auto& emit) { emit("short"); }});
    EXPECT_THROW(ObjectFileWriter(dir / "bad.aaf").write(*root), std::logic_error);
    std::ifstream earlier(dir / "bad.aaf");
    std::string text;
    earlier >> text;
    EXPECT_EQ(text, "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "the incomplete file is left beside the earlier one";

    // Completed, the new file takes the earlier one's place.
    ObjectFileWriter(dir / "bad.aaf").write(*fixture_tree());
    // The earlier file held 7 bytes and the new tree has a stream of 70000, so this size shows
    // that the file was replaced.
    EXPECT_GT(std::filesystem::file_size(dir / "bad.aaf"), 4096u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "the incomplete file is left beside the earlier one";
}

TEST(ObjectFile, UnwritablePlaceFailsAtOpen)
{
    test::TempDir dir;
    // write is not called, so the constructor itself must throw.
    EXPECT_THROW(ObjectFileWriter(dir / "missing" / "x.aaf"), IoError);
}

}  // namespace
}  // namespace raze::aaf_objects
