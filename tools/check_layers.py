#!/usr/bin/env python3
"""Fails when an #include "..." in src/ points from a lower layer to a higher
one, or sideways between two folders of one layer.

    python3 tools/check_layers.py [SRC_FOLDER]

The layer order, bottom first, is written once here. A folder may include its
own headers and those of any folder in a lower layer.
"""
import re
import sys
from pathlib import Path

LAYERS = [
    ["errors"],
    ["base"],             # settings, timebase, text rules, Edit, VideoMeta
    ["platform_utils"],   # processes, files, the desktop
    ["wave", "cfb"],      # RIFF WAVE, MS-CFB
    ["aaf_objects"],      # AAF stored objects
    ["aaf_writer"],       # the AAF writer interface
    ["scene_detect"],     # frame source and the detector
    ["compare"],          # fingerprints and alignment of two versions of a cut
    ["aaf", "exports"],   # the AAF builder; EDL and MIDI marker exports
    ["pipeline"],         # probe, detector adapter, runner
    ["entry"],            # self-test and command line
    ["gui"],              # the window
    ["."],                # main.cpp
]
LEVEL = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def main() -> int:
    src = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent / "src")
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.parent.relative_to(src).parts[0] if path.parent != src else "."
        if folder not in LEVEL:
            problems.append(f"{path}: folder {folder!r} has no layer in tools/check_layers.py")
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            parts = Path(target).parts
            if len(parts) < 2:
                continue  # a header beside the includer
            other = parts[0]
            if other == folder:
                continue
            if other not in LEVEL:
                problems.append(f"{path}: includes {target}, which is in no layer")
            elif LEVEL[other] >= LEVEL[folder]:
                way = "sideways" if LEVEL[other] == LEVEL[folder] else "up"
                problems.append(f"{path}: includes {target}, which points {way} "
                                f"({folder} -> {other})")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
