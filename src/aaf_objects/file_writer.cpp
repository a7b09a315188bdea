/*
 * Walks an object tree and stores it in a compound file, each object as a storage whose children
 * are written before its own properties stream. The walk also collects the targets of weak
 * references in one table, which can be stored only when the whole tree has been visited. The file
 * is opened under a temporary name on construction, and write() moves it into place as its last
 * step, after the container has been closed.
 */
#include "aaf_objects/file_writer.h"

#include <optional>
#include <stdexcept>

#include "aaf_objects/stored_format.h"
#include "aaf_objects/values.h"
#include "cfb/compound_file_writer.h"
#include "errors/errors.h"
#include "platform_utils/platform_utils.h"
#include "platform_utils/temp_file.h"

namespace raze::aaf_objects {

namespace {

using cfb::CompoundFileWriter;

// The key is the raw stored bytes of the property. A set index cannot be built without it, so an
// element that lacks it, or holds it in another form than Data, stops the write.
std::string set_key(const Object& element, std::uint16_t key_pid)
{
    const auto* key = element.find(key_pid);
    if (!key || !std::holds_alternative<Data>(key->value)) {
        throw std::logic_error(element.class_name + " in a set lacks its key property");
    }
    return std::get<Data>(key->value).bytes;
}

// Use one TreeWriter for the whole file: the tags that weak references get come from its
// referenced_ table, which must cover the entire tree. It holds the file by reference, so the file
// must outlive it.
class TreeWriter {
public:
    explicit TreeWriter(CompoundFileWriter& file) : file_(file) {}

    void write_object(CompoundFileWriter::EntryId storage, const Object& object)
    {
        // Calling write_value adds child storages and streams to this storage as a side effect and
        // returns the bytes for the entry. The properties stream therefore comes last, and it is
        // written even for an object without properties.
        std::vector<PropertyEntry> entries;
        for (const auto& property : object.properties) {
            entries.push_back(
                {property.id.pid, stored_form(property.value), write_value(storage, property)});
        }
        file_.add_stream(storage, "properties", properties_stream(entries));
    }

    const ReferencedProperties& referenced() const { return referenced_; }

private:
    // Writes what a property keeps outside the properties stream and returns
    // the value its entry holds.
    std::string write_value(CompoundFileWriter::EntryId storage, const Property& property)
    {
        const Value& value = property.value;
        if (const auto* data = std::get_if<Data>(&value)) return data->bytes;
        if (const auto* strong = std::get_if<StrongRef>(&value)) {
            // The flag is false for a single object or a data stream and true for collections,
            // whose name is also the base for the element storages and the index stream.
            const auto name = property_storage_name(property.id, false);
            write_child(storage, name, *strong->object);
            return string_value(name);
        }
        if (const auto* vector = std::get_if<StrongRefVector>(&value)) {
            const auto name = property_storage_name(property.id, true);
            for (std::size_t i = 0; i < vector->objects.size(); ++i) {
                write_child(storage, element_storage_name(name, static_cast<std::uint32_t>(i)),
                            *vector->objects[i]);
            }
            // An empty vector has no element storages but still gets its index, with a count of 0.
            file_.add_stream(storage, name + " index",
                             vector_index(static_cast<std::uint32_t>(vector->objects.size())));
            return string_value(name);
        }
        if (const auto* set = std::get_if<StrongRefSet>(&value)) {
            const auto name = property_storage_name(property.id, true);
            std::vector<std::string> keys;
            for (std::size_t i = 0; i < set->objects.size(); ++i) {
                // Key i belongs to the element stored under number i, so both must be made in the
                // same pass and order.
                keys.push_back(set_key(*set->objects[i], set->key_pid));
                write_child(storage, element_storage_name(name, static_cast<std::uint32_t>(i)),
                            *set->objects[i]);
            }
            file_.add_stream(storage, name + " index", set_index(set->key_pid, keys));
            return string_value(name);
        }
        if (const auto* weak = std::get_if<WeakRef>(&value)) {
            // A single weak reference needs no stream of its own; asking for the tag enters its
            // target in the shared table.
            return weak_reference_value(referenced_.tag(weak->target), weak->target.key_pid,
                                        weak->key);
        }
        if (const auto* weak_vector = std::get_if<WeakRefVector>(&value)) {
            const auto name = property_storage_name(property.id, true);
            // The keys of the vector share one target, so a single tag in the index serves them
            // all.
            file_.add_stream(storage, name + " index",
                             weak_vector_index(referenced_.tag(weak_vector->target),
                                               weak_vector->target.key_pid, weak_vector->keys));
            return string_value(name);
        }
        const auto& stream = std::get<Stream>(value);
        const auto name = property_storage_name(property.id, false);
        write_stream(storage, name, stream);
        // The entry of a data stream is one byte for the byte order followed by the stream's name,
        // unlike the other stored forms, whose entry is the name alone.
        return uint8_value(STREAM_BYTE_ORDER_UNSPECIFIED) + string_value(name);
    }

    void write_child(CompoundFileWriter::EntryId parent, const std::string& name,
                     const Object& child)
    {
        write_object(file_.add_storage(parent, name, child.class_id), child);
    }

    void write_stream(CompoundFileWriter::EntryId storage, const std::string& name,
                      const Stream& stream)
    {
        if (const auto* part = std::get_if<FilePart>(&stream.source)) {
            // The bytes come straight from another file, stream.size of them starting at the given
            // offset.
            file_.begin_stream(storage, name).copy_from(part->path, part->offset, stream.size);
            file_.end_stream();
            return;
        }
        const auto& source = std::get<StreamSource>(stream.source);
        std::uint64_t written = 0;
        // Streams for the mini stream go to the container whole; longer ones
        // are streamed.
        if (stream.size < cfb::MINI_STREAM_CUTOFF) {
            std::string bytes;
            source([&](std::string_view piece) { bytes += piece; });
            written = bytes.size();
            // Checked before the stream is added, so a wrong length never reaches the container.
            check_size(stream, written);
            file_.add_stream(storage, name, bytes);
            return;
        }
        auto& sink = file_.begin_stream(storage, name);
        source([&](std::string_view piece) {
            written += piece.size();
            sink.write(piece);
        });
        // The pieces are in the file by now, but the exception keeps write() from reaching
        // commit(), so the file is not put in place.
        check_size(stream, written);
        file_.end_stream();
    }

    static void check_size(const Stream& stream, std::uint64_t written)
    {
        if (written != stream.size) {
            throw std::logic_error("an AAF data stream produced " + std::to_string(written) +
                                   " bytes instead of " + std::to_string(stream.size));
        }
    }

    CompoundFileWriter& file_;
    ReferencedProperties referenced_;
};

}  // namespace

struct ObjectFileWriter::Container {
    // Declared first, so the file's handle closes before a set not put in
    // place removes the file.
    platform_utils::OutputSet outputs;
    // Optional because it can be opened only once `outputs` has supplied the temporary name.
    std::optional<CompoundFileWriter> file;
};

ObjectFileWriter::ObjectFileWriter(const std::filesystem::path& path)
    : container_(std::make_unique<Container>())
{
    const auto temporary = container_->outputs.add(platform_utils::path_to_utf8(path));
    container_->outputs.naming_members(
        [&] { container_->file.emplace(temporary, AAF_FILE_SIGNATURE_4K); });
}

// Defined here, where Container is a complete type, as the unique_ptr needs to delete it.
ObjectFileWriter::~ObjectFileWriter() = default;

void ObjectFileWriter::write(const Object& root)
{
    container_->outputs.naming_members([&] {
        auto& file = *container_->file;
        // The root storage exists from the start and does not pass through write_child, so its
        // class is set by hand.
        file.set_clsid(file.root(), root.class_id);
        TreeWriter writer(file);
        writer.write_object(file.root(), root);
        // Must follow write_object, which fills the table.
        file.add_stream(file.root(), "referenced properties", writer.referenced().encode());
        file.close();
    });
    // Reached only if everything above, closing included, went through without an exception.
    container_->outputs.commit();
}

}  // namespace raze::aaf_objects
