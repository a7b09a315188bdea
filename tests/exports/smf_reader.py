#!/usr/bin/env python3
"""Reads a Standard MIDI File and prints its header, and for every track its
meta events, as JSON; exits with status 1 and a message on stderr when the
file is malformed.

Written from the SMF description, sharing nothing with the program's writer:
an MThd chunk (format, track count, division), then MTrk chunks of events,
each after a variable-length delta time. Meta events are FF, type, length,
data; system exclusive events F0/F7, length, data; channel messages may use
running status. Every marker (meta type 06) is given with its time in 48 kHz
samples as an exact fraction, from the first track's tempo map (FF 51) and
the division.

usage: smf_reader.py FILE
"""
import struct
import sys
from fractions import Fraction

from reader_output import print_or_refuse

SAMPLE_RATE = 48000
DATA_BYTES = {0x80: 2, 0x90: 2, 0xA0: 2, 0xB0: 2, 0xC0: 1, 0xD0: 1, 0xE0: 2}


class SmfError(Exception):
    pass


def vlq(data, pos):
    value = 0
    for _ in range(4):
        if pos >= len(data):
            raise SmfError("a variable-length number runs past the end of its chunk")
        byte = data[pos]
        pos += 1
        value = value << 7 | byte & 0x7F
        if not byte & 0x80:
            return value, pos
    raise SmfError("a variable-length number longer than four bytes")


def chunks(data):
    pos = 0
    while pos < len(data):
        if pos + 8 > len(data):
            raise SmfError("a truncated chunk header")
        kind, length = struct.unpack(">4sI", data[pos:pos + 8])
        if pos + 8 + length > len(data):
            raise SmfError(f"chunk {kind!r} runs past the end of the file")
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 8 + length


def read_track(data):
    events = []
    tick = 0
    pos = 0
    status = None
    ended = False
    while pos < len(data):
        if ended:
            raise SmfError("events after the end-of-track event")
        delta, pos = vlq(data, pos)
        tick += delta
        byte = data[pos]
        if byte == 0xFF:
            kind = data[pos + 1]
            length, pos = vlq(data, pos + 2)
            body = data[pos:pos + length]
            if len(body) != length:
                raise SmfError("a meta event runs past the end of its track")
            pos += length
            events.append({"tick": tick, "meta": kind, "data": list(body)})
            ended = kind == 0x2F
            status = None
        elif byte in (0xF0, 0xF7):
            length, pos = vlq(data, pos + 1)
            pos += length
            status = None
        else:
            if byte & 0x80:
                status = byte
                pos += 1
            elif status is None:
                raise SmfError("a data byte with no running status")
            pos += DATA_BYTES[status & 0xF0]
    if not ended:
        raise SmfError("a track without an end-of-track event")
    return events


def samples_at(tick, tempos, division):
    """Exact 48 kHz sample position of a tick through a tempo map of
    (tick, microseconds per quarter note), 500000 until the first change."""
    position = Fraction(0)
    last_tick, tempo = 0, 500000
    for change_tick, change in tempos:
        if change_tick >= tick:
            break
        position += Fraction((change_tick - last_tick) * tempo * SAMPLE_RATE, division * 10**6)
        last_tick, tempo = change_tick, change
    return position + Fraction((tick - last_tick) * tempo * SAMPLE_RATE, division * 10**6)


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    found = list(chunks(data))
    if not found or found[0][0] != b"MThd" or len(found[0][1]) != 6:
        raise SmfError("the file does not open with a six-byte MThd chunk")
    fmt, ntracks, division = struct.unpack(">HHH", found[0][1])
    if division & 0x8000:
        raise SmfError("SMPTE-based division is not read here")
    tracks = [read_track(body) for kind, body in found[1:] if kind == b"MTrk"]
    if len(tracks) != ntracks:
        raise SmfError(f"the header counts {ntracks} tracks, the file holds {len(tracks)}")

    tempos = [(e["tick"], int.from_bytes(bytes(e["data"]), "big"))
              for e in tracks[0] if e["meta"] == 0x51] if tracks else []
    result = {"format": fmt, "division": division, "tracks": []}
    for events in tracks:
        track = {"name": None, "smpte_offset": None, "tempos": [], "markers": [],
                 "end_tick": events[-1]["tick"]}
        for e in events:
            if e["meta"] == 0x03:
                track["name"] = bytes(e["data"]).decode("utf-8")
            elif e["meta"] == 0x54:
                if len(e["data"]) != 5 or e["tick"] != 0:
                    raise SmfError("an SMPTE offset that is not five bytes at the track's start")
                track["smpte_offset"] = e["data"]
            elif e["meta"] == 0x51:
                track["tempos"].append([e["tick"], int.from_bytes(bytes(e["data"]), "big")])
            elif e["meta"] == 0x06:
                at = samples_at(e["tick"], tempos, division)
                track["markers"].append({"tick": e["tick"], "text": bytes(e["data"]).decode("ascii"),
                                         "samples": [at.numerator, at.denominator]})
        result["tracks"].append(track)
    return result


def main():
    return print_or_refuse(sys.argv[1], lambda: read(sys.argv[1]),
                           (SmfError, IndexError, KeyError, UnicodeDecodeError))


if __name__ == "__main__":
    sys.exit(main())
