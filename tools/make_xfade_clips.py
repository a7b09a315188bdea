#!/usr/bin/env python3
"""Writes clips of eval-dev shots joined by hard cuts and ffmpeg xfade
transitions, each with a NAME.json of exact ground truth for score_cuts:

    python3 tools/make_xfade_clips.py EVAL_DEV OUT_FOLDER [TRANSITION ...]
    build/tools/score_cuts OUT_FOLDER

TRANSITION is an xfade transition (default: fade fadeblack); every planned
transition of a clip uses it. Shots are retimed to 24 fps and 480x270. xfade
starts a D-frame transition at offset frame o with a frame wholly on the
outgoing shot, so frames o+1 .. o+D-1 are blended and o+D is the first frame
wholly on the incoming one: the truth is [o+1, o+D], as in eval-dev.
"""
import json
import subprocess
import sys
from pathlib import Path

RATE = 24
# Pure frames (first, last) of single shots in the eval-dev clips, no flash inside.
SHOTS = {
    "vtest": ("d01_h264_540p2398.mp4", 40, 83),
    "wood": ("d01_h264_540p2398.mp4", 128, 167),
    "city": ("d01_h264_540p2398.mp4", 168, 197),
    "balle": ("d01_h264_540p2398.mp4", 0, 39),
    "chameleon": ("d02_prores_540p25.mov", 0, 39),
    "flower": ("d02_prores_540p25.mov", 90, 129),
    "shepard": ("d02_prores_540p25.mov", 130, 163),
    "lego": ("d02_prores_540p25.mov", 214, 238),
    "cockatoo": ("d03_h264_540p2997.mp4", 0, 59),
    "blinds": ("d03_h264_540p2997.mp4", 60, 85),
    "diver": ("d03_h264_540p2997.mp4", 120, 179),
    "raindrops": ("d03_h264_540p2997.mp4", 180, 229),
    "crowd": ("d03_h264_540p2997.mp4", 280, 329),
    "wings": ("d04_prores_540p24.mov", 20, 49),
    "freshflower": ("d04_prores_540p24.mov", 128, 153),
}
# Shot, (transition frames or 0 for a hard cut), shot, ...
PLANS = {
    "a": ["vtest", 8, "chameleon", 16, "diver", 0, "wood", 24, "raindrops", 12, "city"],
    "b": ["cockatoo", 20, "flower", 10, "shepard", 0, "crowd", 30, "diver", 14, "freshflower"],
    "c": ["balle", 36, "cockatoo", 8, "blinds", 0, "wings", 18, "raindrops", 28, "vtest"],
    "d": ["raindrops", 32, "cockatoo", 0, "city", 10, "flower", 22, "crowd"],
    "e": ["wood", 28, "diver", 18, "blinds", 0, "city", 11, "lego"],
    "f": ["diver", 12, "wings", 9, "shepard", 0, "cockatoo", 20, "wood"],
}
FILES = sorted({f for f, _, _ in SHOTS.values()})


def make_clip(eval_dev: Path, out: Path, name: str, plan: list, transition: str) -> None:
    inputs = []
    for f in FILES:
        inputs += ["-r", str(RATE), "-i", str(eval_dev / f)]
    graph = []

    def shot(index: int) -> tuple:
        f, first, last = SHOTS[plan[index]]
        label = f"s{index}"
        graph.append(f"[{FILES.index(f)}:v]trim=start_frame={first}:end_frame={last + 1},"
                     f"settb=1/{RATE},setpts=N,scale=480:270,setsar=1,format=yuv420p[{label}]")
        return label, last + 1 - first

    current, length = shot(0)
    cuts, dissolves = [], []
    pure_from = 0  # first frame wholly on the current shot
    for i in range(1, len(plan), 2):
        frames = plan[i]
        incoming, incoming_length = shot(i + 1)
        out_label = f"j{i}"
        if frames == 0:
            graph.append(f"[{current}][{incoming}]concat=n=2,settb=1/{RATE}[{out_label}]")
            cuts.append(length)
            pure_from = length
            length += incoming_length
        else:
            offset = length - frames
            if offset < pure_from:
                raise SystemExit(f"{name}: the shot before frame {length} is too short for "
                                 f"its transitions")
            graph.append(f"[{current}][{incoming}]xfade=transition={transition}:"
                         f"duration={round(frames * 1e6 / RATE)}us:"
                         f"offset={round(offset * 1e6 / RATE)}us[{out_label}]")
            dissolves.append([offset + 1, offset + frames])
            pure_from = offset + frames
            length = offset + incoming_length
        current = out_label
    subprocess.run(["ffmpeg", "-y", "-v", "error", *inputs, "-filter_complex", ";".join(graph),
                    "-map", f"[{current}]", "-c:v", "libx264", "-crf", "18",
                    str(out / f"{name}.mp4")], check=True)
    truth = {"file": f"{name}.mp4", "fps": str(RATE), "frames": length, "cuts": cuts,
             "dissolves": dissolves, "hard_negatives": []}
    (out / f"{name}.json").write_text(json.dumps(truth, indent=1) + "\n")


def main() -> None:
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    eval_dev, out = Path(sys.argv[1]), Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    for transition in sys.argv[3:] or ["fade", "fadeblack"]:
        for key, plan in PLANS.items():
            make_clip(eval_dev, out, f"{transition}_{key}", plan, transition)


if __name__ == "__main__":
    main()
