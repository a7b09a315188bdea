#pragma once

#include <filesystem>
#include <memory>

#include "aaf_objects/object.h"

// Stores an object tree in a compound file as the AAF low-level
// container format lays it out.
namespace raze::aaf_objects {

// MS-CFB header CLSID of an AAF file with 4096-byte sectors, as stored.
inline constexpr Auid AAF_FILE_SIGNATURE_4K{0x01, 0x02, 0x01, 0x0d, 0x00, 0x02, 0x00, 0x00,
                                            0x06, 0x0e, 0x2b, 0x34, 0x03, 0x02, 0x01, 0x01};
// One AAF file being written. The constructor creates the file under a
// temporary name beside `path`, so that an unwritable place fails before any
// work; write() stores the tree, completes the file and only then puts it in
// place of any file at `path`. Without write() (an error path) the temporary
// file is removed: a failure never leaves an incomplete AAF file that an
// editor could mistake for a good one, nor destroys the file that was at
// `path`. Errors of the file system come as IoError naming `path`.
class ObjectFileWriter {
public:
    explicit ObjectFileWriter(const std::filesystem::path& path);
    ~ObjectFileWriter();
    ObjectFileWriter(const ObjectFileWriter&) = delete;
    ObjectFileWriter& operator=(const ObjectFileWriter&) = delete;

    // Stores `root` (the object whose properties are the MetaDictionary, pid
    // 1, and the Header, pid 2): each object a storage whose CLSID is its
    // class, with its "properties" stream, the index streams of its
    // collections and its data streams; the root also gets the "referenced
    // properties" table. Then completes the file; call it once.
    void write(const Object& root);

private:
    struct Container;
    std::unique_ptr<Container> container_;
};

}  // namespace raze::aaf_objects
