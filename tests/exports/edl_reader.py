#!/usr/bin/env python3
"""Reads a CMX 3600 edit decision list the way an editing system's importer
does, and prints it as JSON; exits with status 1 and a message on stderr when
the list would not import cleanly.

Written from the format's description, sharing nothing with the program's
writer: a TITLE line and an FCM line, then events. An event line holds the
event number (three digits), the reel (up to eight characters), the channel,
the transition (C, D, Wnnn or Knnn, the last three followed by a three-digit
duration in frames) and four timecodes: source in, source out, record in and
record out, the outs exclusive. A dissolve or wipe is an event of two lines
with one number: a zero-length cut to the outgoing source, then the
transition to the incoming one. Lines starting with "*" are comments on the
event above them.

With --gaps the record side may leave gaps between events (a list of the
material one picture re-uses from another), and comments may come before the
first event.

usage: edl_reader.py EDL --fps NOMINAL_RATE [--gaps]
"""
import argparse
import re
import sys

from reader_output import print_or_refuse

EVENT = re.compile(
    r"^(?P<number>\d{3})\s+(?P<reel>\S{1,8})\s+(?P<channel>V|A|A2|B|AA|AA/V|A/V)\s+"
    r"(?P<transition>C|D|W\d{3}|K\d{0,3})\s+(?:(?P<duration>\d{3})\s+)?"
    r"(?P<tcs>(?:\d\d[:;.,]\d\d[:;.,]\d\d[:;.,]\d\d\s+){3}\d\d[:;.,]\d\d[:;.,]\d\d[:;.,]\d\d)\s*$")
TIMECODE = re.compile(r"^(\d\d):(\d\d):(\d\d)([:;.,])(\d\d)$")


class EdlError(Exception):
    pass


def frames_of(tc, fps, drop):
    """Frame count of a timecode; drop-frame labels skip frame numbers 0 and 1
    (two per 30) at the start of each minute except every tenth."""
    m = TIMECODE.match(tc)
    if not m:
        raise EdlError(f"bad timecode {tc!r}")
    h, mi, s, sep, f = int(m[1]), int(m[2]), int(m[3]), m[4], int(m[5])
    if (sep != ":") != drop:
        raise EdlError(f"timecode {tc!r} does not match the list's frame-code mode")
    if mi > 59 or s > 59 or f >= fps:
        raise EdlError(f"timecode {tc!r} is out of range at {fps} fps")
    skipped = fps // 15 if drop else 0
    if drop and s == 0 and mi % 10 != 0 and f < skipped:
        raise EdlError(f"timecode {tc!r} does not exist in drop-frame counting")
    minutes = h * 60 + mi
    return (minutes * 60 + s) * fps + f - skipped * (minutes - minutes // 10)


def read(path, fps, gaps=False):
    with open(path, encoding="ascii") as f:
        lines = [line.rstrip("\r\n") for line in f]
    header = [line for line in lines if line.strip()][:2]
    if len(header) < 2 or not header[0].startswith("TITLE: "):
        raise EdlError("the list does not open with a TITLE line")
    fcm = header[1]
    if fcm not in ("FCM: DROP FRAME", "FCM: NON-DROP FRAME"):
        raise EdlError(f"the second line is not a frame-code mode: {fcm!r}")
    drop = fcm == "FCM: DROP FRAME"

    events = []
    for line in lines[lines.index(fcm) + 1:]:
        if not line.strip():
            continue
        if line.startswith("*"):
            if not events and gaps:
                continue
            if not events:
                raise EdlError(f"a comment before the first event: {line!r}")
            events[-1]["comments"].append(line)
            continue
        m = EVENT.match(line)
        if not m:
            raise EdlError(f"not an event line: {line!r}")
        number = int(m["number"])
        transition = m["transition"]
        if (transition != "C") != (m["duration"] is not None):
            raise EdlError(f"a duration belongs to every transition but a cut: {line!r}")
        src_in, src_out, rec_in, rec_out = m["tcs"].split()
        frames = [frames_of(tc, fps, drop) for tc in (src_in, src_out, rec_in, rec_out)]
        if frames[1] - frames[0] != frames[3] - frames[2] or frames[3] < frames[2]:
            raise EdlError(f"source and record lengths differ: {line!r}")
        entry = {"reel": m["reel"], "channel": m["channel"], "transition": transition,
                 "duration": int(m["duration"]) if m["duration"] else 0,
                 "src_in": src_in, "src_out": src_out, "rec_in": rec_in, "rec_out": rec_out,
                 "rec_frames": [frames[2], frames[3]]}
        if events and events[-1]["number"] == number:
            event = events[-1]
            first = event["lines"][0]
            if len(event["lines"]) != 1 or first["transition"] != "C" or transition == "C":
                raise EdlError(f"event {number} is not a cut followed by one transition")
            if first["rec_frames"] != [frames[2], frames[2]]:
                raise EdlError(f"event {number}: the outgoing cut is not a zero-length line "
                               "where the transition starts")
            if entry["duration"] > frames[3] - frames[2]:
                raise EdlError(f"event {number}: the transition is longer than the event")
            event["lines"].append(entry)
            continue
        expected = events[-1]["number"] + 1 if events else 1
        if number != expected:
            raise EdlError(f"event {number} where event {expected} was due")
        if transition != "C":
            raise EdlError(f"event {number} opens with a transition, not a cut to its "
                           "outgoing source")
        if events and (events[-1]["lines"][-1]["rec_frames"][1] > frames[2] if gaps
                       else events[-1]["lines"][-1]["rec_frames"][1] != frames[2]):
            raise EdlError(f"event {number} does not start where event {number - 1} ends"
                           if not gaps else f"event {number} starts before event {number - 1} ends")
        events.append({"number": number, "lines": [entry], "comments": []})
    for event in events:
        for entry in event["lines"]:
            del entry["rec_frames"]
    return {"title": header[0][len("TITLE: "):], "fcm": fcm[len("FCM: "):], "events": events}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("edl")
    parser.add_argument("--fps", type=int, required=True)
    parser.add_argument("--gaps", action="store_true")
    args = parser.parse_args()
    return print_or_refuse(args.edl, lambda: read(args.edl, args.fps, args.gaps), EdlError)


if __name__ == "__main__":
    sys.exit(main())
