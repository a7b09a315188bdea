#!/usr/bin/env python3
"""Prints the structure of an AAF file as sorted lines, for comparing two
files apart from what differs by nature (MobIDs, times, names, who wrote it).

    aaf_structure.py FILE

Reads the compound file with olefile and the stored objects by the AAF
low-level container format, sharing no code with the writer. Each
object gets a logical path: property names by pid, vector elements by index,
set elements by key; mobs by their class, which is unique in our files and in
the reference. A line per object gives its class (storage CLSID); a line per
property gives pid, stored form and the value, except for values that differ
by nature; MobIDs that reference a mob are replaced by that mob's class; weak
references are resolved to the target collection's path and key; streams
are given by size and SHA-1.
"""
import hashlib
import struct
import sys
import uuid

import olefile

SF_NAMES = {0x82: "data", 0x42: "stream", 0x22: "strong", 0x32: "vector", 0x3A: "set",
            0x02: "weak", 0x12: "weakvector"}
# Values that differ between any two files by nature.
VARYING = {
    0x3B02, 0x4404, 0x4405,            # LastModified, CreationTime
    0x4402, 0x4802,                    # Mob::Name, MobSlot::SlotName
}
IDENTIFICATION = "Identification"
MOB_ID_PIDS = {0x4401, 0x1101, 0x2701}  # Mob::MobID, SourceID, EssenceData::MobID


def read_properties(ole, path):
    data = ole.openstream(path + "properties").read()
    assert data[0] == 0x4C and data[1] == 0x20, path
    count = struct.unpack_from("<H", data, 2)[0]
    offset = 4 + 6 * count
    entries = []
    for i in range(count):
        pid, form, size = struct.unpack_from("<HHH", data, 4 + 6 * i)
        entries.append((pid, form, data[offset:offset + size]))
        offset += size
    return entries


def name_of(raw):
    return raw.decode("utf-16le").rstrip("\x00")


class Reader:
    def __init__(self, path):
        self.ole = olefile.OleFileIO(path)
        table = self.ole.openstream("referenced properties").read()
        count = struct.unpack_from("<H", table, 1)[0]
        pids = struct.unpack_from("<%dH" % ((len(table) - 7) // 2), table, 7)
        self.targets = []
        current = []
        for pid in pids:
            if pid == 0:
                self.targets.append("/".join("%04x" % p for p in current))
                current = []
            else:
                current.append(pid)
        assert len(self.targets) == count
        self.mob_classes = {}
        self.lines = []

    def clsid(self, storage):
        return self.ole.getclsid(storage.rstrip("/")) if storage else self.ole.root.clsid

    def collect_mobs(self):
        base = "Header-2/Content-3b03/"
        if not self.ole.exists(base + "Mobs-1901 index"):
            return
        index = self.ole.openstream(base + "Mobs-1901 index").read()
        count, _next, _last, _pid, size = struct.unpack_from("<IIIHB", index, 0)
        for i in range(count):
            local = struct.unpack_from("<I", index, 15 + i * (8 + size))[0]
            key = index[23 + i * (8 + size):23 + i * (8 + size) + size]
            self.mob_classes[key] = self.clsid(base + "Mobs-1901{%x}/" % local)

    def mob_text(self, raw):
        if raw == bytes(32):
            return "none"
        return "mob " + self.mob_classes.get(raw, "unknown " + raw.hex())

    def walk(self, storage, logical):
        cls = self.clsid(storage)
        self.lines.append("%s class %s" % (logical, cls))
        in_identification = "/3b06" in logical
        for pid, form, raw in read_properties(self.ole, storage):
            head = "%s %04x %s" % (logical, pid, SF_NAMES.get(form, hex(form)))
            if form == 0x82:
                if pid in VARYING or in_identification:
                    value = "(varies)"
                elif pid in MOB_ID_PIDS:
                    value = self.mob_text(raw)
                else:
                    value = raw.hex()
                self.lines.append(head + " " + value)
            elif form == 0x02:
                tag, key_pid, size = struct.unpack_from("<HHB", raw, 0)
                self.lines.append("%s -> %s key %04x %s" % (head, self.targets[tag], key_pid,
                                                          raw[5:5 + size].hex()))
            elif form == 0x12:
                index = self.ole.openstream(storage + name_of(raw) + " index").read()
                count, tag, key_pid, size = struct.unpack_from("<IHHB", index, 0)
                keys = [index[9 + i * size:9 + (i + 1) * size].hex() for i in range(count)]
                self.lines.append("%s -> %s key %04x %s" % (head, self.targets[tag], key_pid,
                                                          " ".join(keys)))
            elif form == 0x42:
                digest = hashlib.sha1()
                size = 0
                with self.ole.openstream(storage + name_of(raw[1:])) as stream:
                    for block in iter(lambda: stream.read(1 << 20), b""):
                        digest.update(block)
                        size += len(block)
                self.lines.append("%s %d bytes sha1 %s" % (head, size, digest.hexdigest()))
            elif form == 0x22:
                self.lines.append(head)
                self.walk(storage + name_of(raw) + "/", "%s/%04x" % (logical, pid))
            elif form == 0x32:
                name = name_of(raw)
                index = self.ole.openstream(storage + name + " index").read()
                count = struct.unpack_from("<I", index, 0)[0]
                self.lines.append("%s [%d]" % (head, count))
                for i in range(count):
                    local = struct.unpack_from("<I", index, 12 + 4 * i)[0]
                    self.walk(storage + "%s{%x}/" % (name, local), "%s/%04x[%d]" % (logical, pid, i))
            elif form == 0x3A:
                name = name_of(raw)
                index = self.ole.openstream(storage + name + " index").read()
                count, _next, _last, key_pid, size = struct.unpack_from("<IIIHB", index, 0)
                self.lines.append("%s [%d] key %04x" % (head, count, key_pid))
                for i in range(count):
                    local = struct.unpack_from("<I", index, 15 + i * (8 + size))[0]
                    key = index[23 + i * (8 + size):23 + i * (8 + size) + size]
                    child = storage + "%s{%x}/" % (name, local)
                    label = self.clsid(child) if pid in (0x1901, 0x1902) else key.hex()
                    if pid == 0x1902:
                        label = "essence of " + self.mob_text(key)
                    self.walk(child, "%s/%04x{%s}" % (logical, pid, label))
            else:
                self.lines.append(head + " ?")


def main():
    reader = Reader(sys.argv[1])
    reader.collect_mobs()
    reader.walk("", "")
    sys.stdout.write("".join(line + "\n" for line in sorted(reader.lines)))


if __name__ == "__main__":
    main()
