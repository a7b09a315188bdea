#!/usr/bin/env python3
"""An independent reader of AAF files for tests, on top of olefile.

  aaf_reader.py FILE                structural dump as stable text
  aaf_reader.py FILE --json         the same as JSON: header, identifications,
                                    mobs (with Slots, Segment, Components,
                                    EssenceDescription; a SourceID is the
                                    position of its mob in "mobs", or null)
                                    and essence_data
  aaf_reader.py FILE --check-zero   also read every essence Data stream and
                                    report whether all its bytes are zero
  aaf_reader.py FILE --no-ids       leave MobIDs out of the text dump, so
                                    dumps of files written at different times
                                    compare equal (references still name their
                                    target mob by position)

It reads the stored-object layer of the AAF low-level container
format: each object is a storage whose CLSID is its class AUID and
whose "properties" stream holds a byte order ('L'), a version, a property
count, one (pid, stored form, length) entry per property and then the values.
Strong references name a child storage; strong-reference vectors and sets
name a collection whose "<name> index" stream lists the elements
"<name>{<local key in hex>}"; weak references give an index into the root's
"referenced properties" stream (a path of pids to a set) and the key of the
target. Property IDs are those of the AAF object model v1.1.

A file that breaks these rules (a missing storage or stream, an index that
does not match its elements, an unresolved weak reference, a SourceID that
names no mob) stops the reader with a message on stderr and status 1.
"""
import json
import struct
import sys
import uuid

import olefile

# Stored forms (AAF low-level container format).
SF_DATA = 0x82
SF_DATA_STREAM = 0x42
SF_STRONG_REF = 0x22
SF_STRONG_REF_VECTOR = 0x32
SF_STRONG_REF_SET = 0x3A
SF_WEAK_REF = 0x02
SF_WEAK_REF_VECTOR = 0x12
SF_WEAK_REF_SET = 0x1A

# Property IDs (AAF object model v1.1).
PID = dict(
    root_meta_dictionary=0x0001, root_header=0x0002,
    meta_identification=0x0005, meta_name=0x0006,
    class_definitions=0x0003,
    header_byte_order=0x3B01, header_content=0x3B03, header_dictionary=0x3B04,
    header_version=0x3B05, header_identification_list=0x3B06,
    header_object_model_version=0x3B07, header_operational_pattern=0x3B09,
    content_mobs=0x1901, content_essence_data=0x1902,
    definition_identification=0x1B01, definition_name=0x1B02,
    mob_id=0x4401, mob_name=0x4402, mob_slots=0x4403, mob_usage_code=0x4408,
    source_mob_essence_description=0x4701,
    slot_id=0x4801, slot_name=0x4802, slot_segment=0x4803, slot_physical_track_number=0x4804,
    timeline_edit_rate=0x4B01, timeline_origin=0x4B02,
    component_data_definition=0x0201, component_length=0x0202,
    sequence_components=0x1001,
    source_id=0x1101, source_mob_slot_id=0x1102, source_clip_start_time=0x1201,
    essence_data_mob_id=0x2701, essence_data_data=0x2702,
)

IDENTIFICATION_PIDS = [(0x3C01, "CompanyName"), (0x3C02, "ProductName"),
                       (0x3C04, "ProductVersionString"), (0x3C08, "Platform")]

# Descriptor properties: pid, name, decoder.
DESCRIPTOR_PIDS = [
    (0x3001, "SampleRate", "rational"), (0x3002, "Length", "i64"),
    (0x3004, "ContainerFormat", "weak"), (0x3005, "CodecDefinition", "weak"),
    (0x3D01, "QuantizationBits", "u32"), (0x3D02, "Locked", "u8"),
    (0x3D03, "AudioSamplingRate", "rational"), (0x3D05, "ElectroSpatial", "u8"),
    (0x3D07, "Channels", "u32"), (0x3D09, "AverageBPS", "u32"),
    (0x3D0A, "BlockAlign", "u16"), (0x3D0B, "SequenceOffset", "u8"),
]

# Class AUIDs of the AAF object model v1.1, as olefile prints a CLSID.
CLASS_NAMES = {
    "0D010101-0101-%s00-060E-2B3402060101" % code: name
    for code, name in [
        ("09", "Filler"), ("0F", "Sequence"), ("11", "SourceClip"), ("18", "ContentStorage"),
        ("1B", "DataDefinition"), ("1F", "CodecDefinition"), ("20", "ContainerDefinition"),
        ("22", "Dictionary"), ("23", "EssenceData"), ("2F", "Header"), ("30", "Identification"),
        ("35", "CompositionMob"), ("36", "MasterMob"), ("37", "SourceMob"),
        ("3B", "TimelineMobSlot"), ("42", "SoundDescriptor"), ("48", "PCMDescriptor"),
    ]
}

USAGE_CODES = {
    "0d010102-0101-0500-060e-2b3404010101": "Usage_SubClip",
    "0d010102-0101-0600-060e-2b3404010101": "Usage_AdjustedClip",
    "0d010102-0101-0700-060e-2b3404010101": "Usage_TopLevel",
    "0d010102-0101-0800-060e-2b3404010101": "Usage_LowerLevel",
    "0d010102-0101-0900-060e-2b3404010101": "Usage_Template",
}


class AafError(Exception):
    pass


def auid(raw):
    return str(uuid.UUID(bytes_le=bytes(raw)))


def utf16(raw):
    return bytes(raw).decode("utf-16-le").rstrip("\0")


class Obj:
    """One stored object: its storage path, class and properties."""

    def __init__(self, reader, path):
        self.reader = reader
        self.path = list(path)
        self.props = reader.read_properties(self.path + ["properties"])
        clsid = reader.ole.getclsid(self.path) if self.path else reader.ole.root.clsid
        self.clsid = clsid
        self.class_name = reader.class_name(clsid)

    def where(self):
        return "/".join(self.path) or "<root>"

    def has(self, pid):
        return pid in self.props

    def raw(self, pid, form=SF_DATA):
        if pid not in self.props:
            raise AafError(f"{self.where()}: property 0x{pid:04x} is missing")
        stored_form, value = self.props[pid]
        if stored_form != form:
            raise AafError(f"{self.where()}: property 0x{pid:04x} has stored form "
                           f"0x{stored_form:02x}, expected 0x{form:02x}")
        return value

    def get(self, pid, decode, default=None):
        return decode(self.raw(pid)) if pid in self.props else default

    def strong(self, pid):
        return Obj(self.reader, self.path + [utf16(self.raw(pid, SF_STRONG_REF))])

    def vector(self, pid):
        name = utf16(self.raw(pid, SF_STRONG_REF_VECTOR))
        index = self.reader.stream(self.path + [name + " index"])
        count, _next_free, _last_free = struct.unpack_from("<3I", index, 0)
        if len(index) != 12 + 4 * count:
            raise AafError(f"{self.where()}/{name} index: {len(index)} bytes for {count} elements")
        keys = struct.unpack_from(f"<{count}I", index, 12)
        return [Obj(self.reader, self.path + [f"{name}{{{key:x}}}"]) for key in keys]

    def set(self, pid):
        """Elements of a strong-reference set, checked against their keys."""
        name = utf16(self.raw(pid, SF_STRONG_REF_SET))
        index = self.reader.stream(self.path + [name + " index"])
        count, _next_free, _last_free, key_pid, key_size = struct.unpack_from("<3IHB", index, 0)
        entry = 8 + key_size
        if len(index) != 15 + count * entry:
            raise AafError(f"{self.where()}/{name} index: {len(index)} bytes for {count} elements")
        elements = []
        for i in range(count):
            local, _refs = struct.unpack_from("<2I", index, 15 + i * entry)
            key = index[15 + i * entry + 8 : 15 + (i + 1) * entry]
            element = Obj(self.reader, self.path + [f"{name}{{{local:x}}}"])
            if element.raw(key_pid) != key:
                raise AafError(f"{element.where()}: key property 0x{key_pid:04x} does not match "
                               f"the set index")
            elements.append((key, element))
        return elements

    def weak(self, pid):
        """Resolves a weak reference to the name (or AUID) of its target."""
        value = self.raw(pid, SF_WEAK_REF)
        tag, key_pid, key_size = struct.unpack_from("<HHB", value, 0)
        key = value[5 : 5 + key_size]
        if len(key) != key_size:
            raise AafError(f"{self.where()}: weak reference 0x{pid:04x} is truncated")
        return self.reader.resolve_weak(tag, key_pid, key, f"{self.where()} 0x{pid:04x}")


class AafReader:
    def __init__(self, path):
        self.ole = olefile.OleFileIO(path)
        self.meta_classes = {}
        self.root = Obj(self, [])
        self.referenced = self.read_referenced_properties()
        self.weak_targets = {}
        self.read_meta_classes()

    def stream(self, path):
        if not self.ole.exists(path) or self.ole.get_type(path) != olefile.STGTY_STREAM:
            raise AafError(f"stream {'/'.join(path)} is missing")
        return self.ole.openstream(path).read()

    def read_properties(self, path):
        data = self.stream(path)
        if len(data) < 4 or data[0] != 0x4C:
            raise AafError(f"{'/'.join(path)}: not a little-endian ('L') properties stream")
        count = struct.unpack_from("<H", data, 2)[0]
        offset = 4 + 6 * count
        props = {}
        for i in range(count):
            pid, form, length = struct.unpack_from("<3H", data, 4 + 6 * i)
            if offset + length > len(data):
                raise AafError(f"{'/'.join(path)}: property 0x{pid:04x} runs past the stream")
            props[pid] = (form, data[offset : offset + length])
            offset += length
        if offset != len(data):
            raise AafError(f"{'/'.join(path)}: {len(data) - offset} bytes after the last value")
        return props

    def read_referenced_properties(self):
        if not self.ole.exists(["referenced properties"]):
            return []
        data = self.stream(["referenced properties"])
        path_count, pid_count = struct.unpack_from("<HI", data, 1)
        pids = struct.unpack_from(f"<{pid_count}H", data, 7)
        paths, current = [], []
        for pid in pids:
            if pid == 0:
                paths.append(current)
                current = []
            else:
                current.append(pid)
        if len(paths) != path_count or current:
            raise AafError("referenced properties: path count does not match")
        return paths

    def read_meta_classes(self):
        if PID["root_meta_dictionary"] not in self.root.props:
            return
        meta = self.root.strong(PID["root_meta_dictionary"])
        if meta.has(PID["class_definitions"]):
            for _key, definition in meta.set(PID["class_definitions"]):
                identification = auid(definition.raw(PID["meta_identification"])).upper()
                self.meta_classes[identification] = utf16(definition.raw(PID["meta_name"]))

    def class_name(self, clsid):
        clsid = (clsid or "").upper()
        return CLASS_NAMES.get(clsid) or self.meta_classes.get(clsid) or clsid or "-"

    def resolve_weak(self, tag, key_pid, key, where):
        if tag >= len(self.referenced):
            raise AafError(f"{where}: weak reference tag {tag} is not in the referenced properties")
        if tag not in self.weak_targets:
            obj = self.root
            path = self.referenced[tag]
            for pid in path[:-1]:
                obj = obj.strong(pid)
            self.weak_targets[tag] = {bytes(k): o for k, o in obj.set(path[-1])}
        target = self.weak_targets[tag].get(bytes(key))
        if target is None:
            raise AafError(f"{where}: weak reference to {key.hex()} names no object")
        for pid in (PID["definition_name"], PID["meta_name"]):
            if target.has(pid):
                return utf16(target.raw(pid))
        return auid(key)


def u8(raw):
    return raw[0]


def u16(raw):
    return struct.unpack("<H", raw)[0]


def u32(raw):
    return struct.unpack("<I", raw)[0]


def i64(raw):
    return struct.unpack("<q", raw)[0]


def rational(raw):
    return "%d/%d" % struct.unpack("<ii", raw)


DECODERS = dict(u8=u8, u16=u16, u32=u32, i64=i64, rational=rational)


def read_file(path, check_zero):
    reader = AafReader(path)
    header = reader.root.strong(PID["root_header"])
    version = header.get(PID["header_version"], bytes)
    result = {
        "header": {
            "ByteOrder": "0x%04x" % header.get(PID["header_byte_order"], u16),
            "ObjectModelVersion": header.get(PID["header_object_model_version"], u32),
            "Version": "%d.%d" % (version[0], version[1]) if version else None,
            "OperationalPattern": header.get(PID["header_operational_pattern"], auid),
        },
        "identifications": [
            {name: ident.get(pid, utf16) for pid, name in IDENTIFICATION_PIDS if ident.has(pid)}
            for ident in header.vector(PID["header_identification_list"])
        ],
    }
    content = header.strong(PID["header_content"])
    mob_objects = [obj for _key, obj in content.set(PID["content_mobs"])]
    mob_index = {bytes(obj.raw(PID["mob_id"])): i for i, obj in enumerate(mob_objects)}

    def reference(obj):
        source = bytes(obj.raw(PID["source_id"]))
        if source == bytes(32):
            return None
        if source not in mob_index:
            raise AafError(f"{obj.where()}: SourceID {source.hex()} names no mob in the file")
        return mob_index[source]

    def component(obj):
        out = {"class": obj.class_name}
        if obj.has(PID["component_data_definition"]):
            out["DataDefinition"] = obj.weak(PID["component_data_definition"])
        out["Length"] = obj.get(PID["component_length"], i64)
        if obj.class_name == "Sequence":
            out["Components"] = [component(c) for c in obj.vector(PID["sequence_components"])]
            total = sum(c["Length"] for c in out["Components"])
            if total != out["Length"]:
                out["ComponentsLength"] = total
        elif obj.has(PID["source_id"]):
            out["StartTime"] = obj.get(PID["source_clip_start_time"], i64)
            out["SourceID"] = reference(obj)
            out["SourceMobSlotID"] = obj.get(PID["source_mob_slot_id"], u32)
        return out

    def slot(obj):
        out = {"class": obj.class_name, "SlotID": obj.get(PID["slot_id"], u32),
               "SlotName": obj.get(PID["slot_name"], utf16)}
        if obj.has(PID["timeline_edit_rate"]):
            out["EditRate"] = obj.get(PID["timeline_edit_rate"], rational)
            out["Origin"] = obj.get(PID["timeline_origin"], i64)
        out["PhysicalTrackNumber"] = obj.get(PID["slot_physical_track_number"], u32)
        out["Segment"] = component(obj.strong(PID["slot_segment"]))
        return out

    def descriptor(obj):
        out = {"class": obj.class_name}
        for pid, name, kind in DESCRIPTOR_PIDS:
            if obj.has(pid):
                out[name] = obj.weak(pid) if kind == "weak" else obj.get(pid, DECODERS[kind])
        return out

    mobs = []
    for obj in mob_objects:
        usage = obj.get(PID["mob_usage_code"], auid)
        mob = {
            "class": obj.class_name,
            "Name": obj.get(PID["mob_name"], utf16),
            "MobID": obj.raw(PID["mob_id"]).hex(),
            "UsageCode": USAGE_CODES.get(usage, usage),
            "Slots": [slot(s) for s in obj.vector(PID["mob_slots"])],
        }
        if obj.has(PID["source_mob_essence_description"]):
            mob["EssenceDescription"] = descriptor(obj.strong(PID["source_mob_essence_description"]))
        mobs.append(mob)
    result["mobs"] = mobs

    essence = []
    if content.has(PID["content_essence_data"]):
        for _key, obj in content.set(PID["content_essence_data"]):
            mob_id = bytes(obj.raw(PID["essence_data_mob_id"]))
            stream_value = obj.raw(PID["essence_data_data"], SF_DATA_STREAM)
            stream_path = obj.path + [utf16(stream_value[1:])]
            item = {"MobID": mob_id.hex(), "Mob": mob_index.get(mob_id),
                    "Stream": stream_path[-1], "Size": reader.ole.get_size(stream_path)}
            if check_zero:
                data = reader.stream(stream_path)
                item["AllZero"] = data.count(0) == len(data)
            essence.append(item)
    result["essence_data"] = essence
    return result


# Free texts, and any text with a blank, are quoted in the text dump.
QUOTED = {"Name", "SlotName"} | {name for _pid, name in IDENTIFICATION_PIDS}


def text_dump(result, with_ids):
    lines = []

    def fields(d, skip=()):
        parts = []
        for k, v in d.items():
            if k in skip or isinstance(v, (list, dict)):
                continue
            if k == "MobID" and not with_ids:
                continue
            if v is None:
                v = "-"
            elif k in QUOTED or (isinstance(v, str) and " " in v):
                v = json.dumps(v, ensure_ascii=False)
            parts.append(f"{k}={v}")
        return " ".join(parts)

    def mob_ref(index):
        if index is None:
            return "none"
        return f"mob[{index}]"

    def component(c, depth):
        skip = ("class", "SourceID", "Components")
        text = f"{'  ' * depth}{c['class']} {fields(c, skip)}"
        if "SourceID" in c:
            text += f" SourceID={mob_ref(c['SourceID'])}"
        lines.append(text.rstrip())
        for child in c.get("Components", []):
            component(child, depth + 1)

    lines.append(f"Header {fields(result['header'])}")
    for ident in result["identifications"]:
        lines.append(f"Identification {fields(ident)}")
    for i, mob in enumerate(result["mobs"]):
        lines.append(f"mob[{i}] {mob['class']} {fields(mob, ('class',))}")
        if "EssenceDescription" in mob:
            d = mob["EssenceDescription"]
            lines.append(f"  EssenceDescription {d['class']} {fields(d, ('class',))}")
        for s in mob["Slots"]:
            lines.append(f"  {s['class']} {fields(s, ('class',))}")
            component(s["Segment"], 2)
    for e in result["essence_data"]:
        text = f"EssenceData Mob={mob_ref(e['Mob'])} Stream={e['Stream']} Size={e['Size']}"
        if with_ids:
            text += f" MobID={e['MobID']}"
        if "AllZero" in e:
            text += f" AllZero={e['AllZero']}"
        lines.append(text)
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    try:
        result = read_file(argv[1], "--check-zero" in argv)
    except (AafError, OSError, struct.error, UnicodeDecodeError) as error:
        sys.stderr.write(f"aaf_reader: {argv[1]}: {error}\n")
        return 1
    if "--json" in argv:
        sys.stdout.write(json.dumps(result, indent=1, ensure_ascii=False) + "\n")
    else:
        sys.stdout.write(text_dump(result, "--no-ids" not in argv))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
