#!/usr/bin/env python3
"""Stable text views of a compound file ([MS-CFB]) for tests.

  cfb_dump.py FILE             the tree as olefile reads it: header facts, every
                               storage with its CLSID, every stream with its
                               size and SHA-256, children in name order
  cfb_dump.py FILE --no-hash   the same without reading stream data
  cfb_dump.py FILE --cat PATH...
                               the raw bytes of the streams (paths with '/'),
                               one after another
  cfb_dump.py FILE --check     an independent structural check that shares no
                               code with olefile: header, DIFAT, FAT, chains,
                               mini FAT, directory and its red-black sibling
                               trees; prints "OK" or one line per fault and
                               exits 1

--check is strict: it also rejects sectors that nothing uses, which the
project's writer never leaves.
"""
import hashlib
import struct
import sys

SECTOR = 4096
MINI_SECTOR = 64
CUTOFF = 4096
MAXREGSECT = 0xFFFFFFFA
DIFSECT = 0xFFFFFFFC
FATSECT = 0xFFFFFFFD
ENDOFCHAIN = 0xFFFFFFFE
FREESECT = 0xFFFFFFFF
NOSTREAM = 0xFFFFFFFF
SIGNATURE = bytes.fromhex("d0cf11e0a1b11ae1")


def dump(path, with_hash):
    import olefile

    ole = olefile.OleFileIO(path)
    with open(path, "rb") as f:
        header_clsid = f.read(24)[8:24]
    out = [
        f"header: major={ole.dll_version} minor=0x{ole.minor_version:x} sector={ole.sector_size} "
        f"mini_sector={ole.mini_sector_size} cutoff={ole.mini_stream_cutoff_size} "
        f"clsid={header_clsid.hex()}",
        f"Root Entry clsid={ole.root.clsid or '-'}",
    ]

    def walk(entry, depth):
        for kid in sorted(entry.kids, key=lambda e: e.name):
            indent = "  " * depth
            if kid.entry_type == olefile.STGTY_STORAGE:
                out.append(f"{indent}{kid.name}/ clsid={kid.clsid or '-'}")
                walk(kid, depth + 1)
            else:
                line = f"{indent}{kid.name} size={kid.size}"
                if with_hash:
                    data = ole.openstream(entry_path(kid)).read()
                    line += f" sha256={hashlib.sha256(data).hexdigest()[:16]}"
                out.append(line)

    parents = {}

    def index(entry):
        for kid in entry.kids:
            parents[kid.sid] = entry
            index(kid)

    def entry_path(entry):
        names = []
        while entry.sid != 0:
            names.append(entry.name)
            entry = parents[entry.sid]
        return list(reversed(names))

    index(ole.root)
    walk(ole.root, 0)
    ole.close()
    return "\n".join(out) + "\n"


def cat(path, streams):
    import olefile

    ole = olefile.OleFileIO(path)
    data = b"".join(ole.openstream(stream.split("/")).read() for stream in streams)
    ole.close()
    return data


class Checker:
    def __init__(self, data):
        self.data = data
        self.faults = []

    def fault(self, text):
        self.faults.append(text)

    def sector(self, n):
        start = (n + 1) * SECTOR
        return self.data[start : start + SECTOR]

    def chain(self, table, first, what, limit):
        """Follows a FAT or mini FAT chain; returns its sectors."""
        sectors = []
        n = first
        while n != ENDOFCHAIN:
            if n >= limit or n > MAXREGSECT:
                self.fault(f"{what}: chain reaches sector {n:#x} outside the table")
                break
            if len(sectors) > limit:
                self.fault(f"{what}: chain loops")
                break
            sectors.append(n)
            n = table[n]
        return sectors

    def run(self):
        data = self.data
        if len(data) < SECTOR or len(data) % SECTOR:
            self.fault(f"file size {len(data)} is not a whole number of 4096-byte sectors")
            return
        h = data[:512]
        if h[:8] != SIGNATURE:
            self.fault("bad signature")
        minor, major, order, shift, mini_shift = struct.unpack_from("<5H", h, 24)
        if (minor, major, order, shift, mini_shift) != (0x3E, 4, 0xFFFE, 12, 6):
            self.fault(f"header versions/shifts {minor:#x} {major} {order:#x} {shift} {mini_shift}")
        if h[34:40] != bytes(6) or data[512:SECTOR] != bytes(SECTOR - 512):
            self.fault("reserved header bytes are not zero")
        (n_dir, n_fat, first_dir, _txn, cutoff, first_minifat, n_minifat, first_difat,
         n_difat) = struct.unpack_from("<9I", h, 40)
        if cutoff != CUTOFF:
            self.fault(f"mini stream cutoff {cutoff}")
        count = len(data) // SECTOR - 1
        owner = [None] * count

        def claim(sectors, what):
            for n in sectors:
                if n >= count:
                    self.fault(f"{what}: sector {n} past the end of the file")
                elif owner[n] is not None:
                    self.fault(f"{what}: sector {n} already belongs to {owner[n]}")
                else:
                    owner[n] = what

        # DIFAT: the header's 109 entries, then the DIFAT sector chain.
        difat = list(struct.unpack_from("<109I", h, 76))
        difat_sectors = []
        n = first_difat
        if n_difat == 0 and first_difat != ENDOFCHAIN:
            self.fault(f"no DIFAT sectors but First DIFAT Sector Location {first_difat:#x}")
        while n_difat and n != ENDOFCHAIN and len(difat_sectors) <= n_difat:
            if n >= count:
                self.fault(f"DIFAT sector {n} past the end of the file")
                break
            difat_sectors.append(n)
            entries = struct.unpack_from("<1024I", self.sector(n))
            difat.extend(entries[:1023])
            n = entries[1023]
        if len(difat_sectors) != n_difat:
            self.fault(f"DIFAT chain has {len(difat_sectors)} sectors, header says {n_difat}")
        fat_sectors = difat[:n_fat]
        if any(s > MAXREGSECT for s in fat_sectors):
            self.fault("DIFAT lists fewer FAT sectors than the header counts")
        if any(s != FREESECT for s in difat[n_fat:]):
            self.fault("unused DIFAT entries are not FREESECT")
        claim([s for s in fat_sectors if s <= MAXREGSECT], "FAT")
        claim(difat_sectors, "DIFAT")
        fat = []
        for s in fat_sectors:
            if s < count:
                fat.extend(struct.unpack_from("<1024I", self.sector(s)))
        if len(fat) < count:
            self.fault(f"FAT covers {len(fat)} sectors of {count}")
            return
        for s in fat_sectors:
            if s < count and fat[s] != FATSECT:
                self.fault(f"FAT sector {s} not marked FATSECT")
        for s in difat_sectors:
            if fat[s] != DIFSECT:
                self.fault(f"DIFAT sector {s} not marked DIFSECT")
        if any(e != FREESECT for e in fat[count:]):
            self.fault("FAT entries past the end of the file are not FREESECT")

        directory_sectors = self.chain(fat, first_dir, "directory", count)
        claim(directory_sectors, "directory")
        if n_dir != len(directory_sectors):
            self.fault(f"directory has {len(directory_sectors)} sectors, header says {n_dir}")
        directory = b"".join(self.sector(s) for s in directory_sectors)
        entries = [self.parse_entry(directory[i : i + 128]) for i in range(0, len(directory), 128)]
        if not entries or entries[0]["type"] != 5:
            self.fault("entry 0 is not the root storage")
            return

        minifat_sectors = self.chain(fat, first_minifat, "mini FAT", count)
        claim(minifat_sectors, "mini FAT")
        if len(minifat_sectors) != n_minifat:
            self.fault(f"mini FAT has {len(minifat_sectors)} sectors, header says {n_minifat}")
        minifat = []
        for s in minifat_sectors:
            minifat.extend(struct.unpack_from("<1024I", self.sector(s)))

        root = entries[0]
        ministream = self.chain(fat, root["start"], "mini stream", count)
        claim(ministream, "mini stream")
        if len(ministream) != -(-root["size"] // SECTOR):
            self.fault(f"mini stream has {len(ministream)} sectors for {root['size']} bytes")
        mini_count = root["size"] // MINI_SECTOR
        mini_owner = [None] * mini_count

        reached = self.check_tree(entries)
        for sid, e in enumerate(entries):
            if e["type"] == 0:
                if sid in reached:
                    self.fault(f"entry {sid} is unallocated but linked")
                if e["raw"] != self.unused_entry():
                    self.fault(f"unused entry {sid} is not zero with NOSTREAM links")
                continue
            if sid not in reached:
                self.fault(f"entry {sid} '{e['name']}' is not reachable")
            if e["type"] == 2:
                size = e["size"]
                if size == 0:
                    continue
                if size < CUTOFF:
                    chain = self.chain(minifat, e["start"], e["name"], mini_count)
                    if len(chain) != -(-size // MINI_SECTOR):
                        self.fault(f"stream '{e['name']}': {len(chain)} mini sectors for {size} bytes")
                    for m in chain:
                        if mini_owner[m] is not None:
                            self.fault(f"mini sector {m} of '{e['name']}' already used")
                        mini_owner[m] = e["name"]
                else:
                    chain = self.chain(fat, e["start"], e["name"], count)
                    claim(chain, e["name"])
                    if len(chain) != -(-size // SECTOR):
                        self.fault(f"stream '{e['name']}': {len(chain)} sectors for {size} bytes")
            elif e["type"] == 1 and (e["start"] != 0 or e["size"] != 0):
                self.fault(f"storage '{e['name']}' has a start sector or a size")
        unused = [n for n, o in enumerate(owner) if o is None]
        if unused:
            self.fault(f"{len(unused)} sectors belong to nothing, first {unused[0]}")
        if any(o is None for o in mini_owner):
            self.fault("mini sectors belong to nothing")
        if any(minifat[m] != FREESECT for m in range(mini_count, len(minifat))):
            self.fault("mini FAT entries past the mini stream are not FREESECT")

    @staticmethod
    def unused_entry():
        return bytes(68) + b"\xff" * 12 + bytes(48)

    def parse_entry(self, raw):
        name_len = struct.unpack_from("<H", raw, 64)[0]
        name = raw[: max(name_len - 2, 0)].decode("utf-16-le", "replace")
        etype, color = raw[66], raw[67]
        left, right, child = struct.unpack_from("<3I", raw, 68)
        start, size = struct.unpack_from("<IQ", raw, 116)
        if etype != 0 and (name_len < 4 or name_len > 64 or name_len % 2 or
                           raw[name_len - 2 : name_len] != b"\0\0"):
            self.fault(f"entry '{name}' has a bad name length {name_len}")
        return dict(raw=raw, name=name, type=etype, color=color, left=left, right=right,
                    child=child, start=start, size=size)

    @staticmethod
    def key(name):
        # [MS-CFB] 2.6.4: length first, then upper-cased code units.
        return (len(name), name.upper())

    def check_tree(self, entries):
        """Checks every storage's sibling tree; returns the set of reached entries."""
        reached = {0}
        storages = [0]
        while storages:
            parent = storages.pop()
            top = entries[parent]["child"]
            if top == NOSTREAM:
                continue
            if top < len(entries) and entries[top]["color"] != 1:
                self.fault(f"top of the tree under '{entries[parent]['name']}' is not black")
            names = []

            def visit(sid, low, high, red_parent):
                """Returns the black height below sid."""
                if sid == NOSTREAM:
                    return 1
                if sid >= len(entries) or sid in reached:
                    self.fault(f"entry {sid} linked twice or out of range")
                    return 1
                reached.add(sid)
                e = entries[sid]
                if e["type"] not in (1, 2):
                    self.fault(f"entry {sid} of type {e['type']} in a sibling tree")
                if e["color"] not in (0, 1):
                    self.fault(f"entry '{e['name']}' has colour {e['color']}")
                red = e["color"] == 0
                if red and red_parent:
                    self.fault(f"red entry '{e['name']}' has a red parent")
                k = self.key(e["name"])
                if (low is not None and k <= low) or (high is not None and k >= high):
                    self.fault(f"entry '{e['name']}' is out of sibling order")
                names.append(k)
                left = visit(e["left"], low, k, red)
                right = visit(e["right"], k, high, red)
                if left != right:
                    self.fault(f"black heights differ below '{e['name']}'")
                if e["type"] == 1:
                    storages.append(sid)
                return left + (0 if red else 1)

            visit(top, None, None, False)
            if len(set(names)) != len(names):
                self.fault(f"duplicate names under '{entries[parent]['name']}'")
        return reached


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    path = argv[1]
    if "--check" in argv:
        with open(path, "rb") as f:
            checker = Checker(f.read())
        checker.run()
        sys.stdout.write("".join(line + "\n" for line in checker.faults) or "OK\n")
        return 1 if checker.faults else 0
    if "--cat" in argv:
        sys.stdout.buffer.write(cat(path, argv[argv.index("--cat") + 1 :]))
        return 0
    sys.stdout.write(dump(path, "--no-hash" not in argv))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
