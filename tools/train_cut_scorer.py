#!/usr/bin/python3
"""Trains the learned cut scorer (src/scene_detect/cut_scorer.h) and writes
its weights as src/scene_detect/cut_scorer_weights.h.

    build/tools/cut_features STRESS/tune STRESS/fresh ... STRESS/holdout > features.csv
    /usr/bin/python3 tools/train_cut_scorer.py features.csv \\
        --train tune fresh fresh2 fresh3 fresh4 fresh5 --validate holdout

STRESS is a folder that tools/make_stress_set.py wrote. Rows are the frames the
cut rule nearly took, labelled 1 when the frame is a true cut. The model is a
logistic regression (or, with --hidden N, one hidden layer of N ReLU units)
on the features named by --features, standardised; the standardisation is
folded into the first layer, so the header holds plain weights. Inputs are
held within the range the training rows span: a network says little of what
it never saw, and a picture far outside that range is no reason to call a cut. The
threshold is chosen on the --validate parts for precision: the lowest
probability at which no negative of the validation or the training parts is
taken, raised by --margin in log-odds. A false cut costs the editor as much
as a missed one. Every other part in the file is reported, not used.
"""
import argparse
import csv
import subprocess
import sys
from pathlib import Path

import numpy as np

HEADER = Path(__file__).resolve().parent.parent / "src/scene_detect/cut_scorer_weights.h"
DEFAULT_FEATURES = ["strength", "luma_ratio", "layout_ratio", "concentration", "motion_ratio"]


def load(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    names = list(rows[0].keys())[5:]
    features = np.array([[float(r[n]) for n in names] for r in rows])
    labels = np.array([int(r["label"]) for r in rows])
    parts = np.array([r["part"] for r in rows])
    return rows, names, features, labels, parts


def sigmoid(z):
    return 1.0 / (1.0 + np.exp(-z))


def train(x, y, hidden, l2, positive_weight, steps, seed):
    """Full-batch gradient descent with Adam on the class-weighted log loss;
    returns the layers as (weights, bias) pairs over standardised inputs."""
    rng = np.random.default_rng(seed)
    weight = np.where(y == 1, positive_weight, 1.0)
    weight /= weight.sum()
    sizes = [x.shape[1]] + ([hidden] if hidden else []) + [1]
    layers = [[rng.normal(0, 1 / np.sqrt(a), (b, a)), np.zeros(b)] for a, b in zip(sizes, sizes[1:])]
    moments = [[np.zeros_like(p) for p in layer] for layer in layers]
    squares = [[np.zeros_like(p) for p in layer] for layer in layers]
    for step in range(1, steps + 1):
        outs = [x]
        for i, (w, b) in enumerate(layers):
            z = outs[-1] @ w.T + b
            outs.append(np.maximum(z, 0) if i < len(layers) - 1 else sigmoid(z[:, 0]))
        delta = ((outs[-1] - y) * weight)[:, None]
        for i in reversed(range(len(layers))):
            w, b = layers[i]
            grads = [delta.T @ outs[i] + l2 * w, delta.sum(0)]
            if i:
                delta = (delta @ w) * (outs[i] > 0)
            for k in range(2):
                moments[i][k] = 0.9 * moments[i][k] + 0.1 * grads[k]
                squares[i][k] = 0.999 * squares[i][k] + 0.001 * grads[k] ** 2
                m = moments[i][k] / (1 - 0.9**step)
                v = squares[i][k] / (1 - 0.999**step)
                layers[i][k] = layers[i][k] - 0.01 * m / (np.sqrt(v) + 1e-8)
    return layers


def averaged(nets):
    """One network whose log-odds are the mean of the `nets`' log-odds: their
    hidden layers side by side, their output layers scaled down to match. A
    mean over several seeds depends less on one seed's luck."""
    k = len(nets)
    if len(nets[0]) == 1:
        return [[sum(n[0][0] for n in nets) / k, sum(n[0][1] for n in nets) / k]]
    hidden = [np.concatenate([n[0][0] for n in nets]), np.concatenate([n[0][1] for n in nets])]
    output = [np.concatenate([n[1][0] for n in nets], axis=1) / k, sum(n[1][1] for n in nets) / k]
    return [hidden, output]


def forward(layers, x):
    out = x
    for i, (w, b) in enumerate(layers):
        z = out @ w.T + b
        out = np.maximum(z, 0) if i < len(layers) - 1 else sigmoid(z[:, 0])
    return out


def fold_standardisation(layers, mean, scale):
    """The same layers over raw inputs."""
    w, b = layers[0]
    folded = [[w / scale, b - (w / scale) @ mean]] + [list(layer) for layer in layers[1:]]
    return [[p.astype(np.float32) for p in layer] for layer in folded]


def floats(values):
    def literal(v):
        text = f"{v:.9g}"
        return text + ("f" if any(c in text for c in ".e") else ".0f")
    return ", ".join(literal(v) for v in np.ravel(values))


def write_header(path, command, inputs, names, bounds, layers, threshold, check_features, check_p):
    hidden = layers[0][0].shape[0] if len(layers) == 2 else 0
    hidden_w, hidden_b = layers[0] if hidden else (np.zeros(0), np.zeros(0))
    out_w, out_b = layers[-1]
    text = f"""// Written by tools/train_cut_scorer.py; retrain with:
//   {command}
// The learned cut scorer's inputs (indices into CutFeatures: {", ".join(names[i] for i in inputs)}),
// weights over the raw inputs, and threshold.
#pragma once

#include <array>

namespace raze::scene_detect::cut_scorer_weights {{

inline constexpr std::array<int, {len(inputs)}> INPUTS = {{{", ".join(str(i) for i in inputs)}}};
// The range of each input over the training rows; inputs are held within it.
inline constexpr std::array<float, {len(inputs)}> LOWEST = {{{floats(bounds[0])}}};
inline constexpr std::array<float, {len(inputs)}> HIGHEST = {{{floats(bounds[1])}}};
// Units of the hidden layer; 0 for a logistic regression.
inline constexpr int HIDDEN = {hidden};
inline constexpr std::array<float, {np.size(hidden_w)}> HIDDEN_WEIGHTS = {{{floats(hidden_w)}}};
inline constexpr std::array<float, {np.size(hidden_b)}> HIDDEN_BIAS = {{{floats(hidden_b)}}};
inline constexpr std::array<float, {np.size(out_w)}> OUTPUT_WEIGHTS = {{{floats(out_w)}}};
inline constexpr std::array<float, 1> OUTPUT_BIAS = {{{floats(out_b)}}};
// The probability from which a frame is a cut.
inline constexpr double THRESHOLD = {threshold:.6f};

// One feature vector and the probability the training script gives it.
inline constexpr std::array<float, {len(check_features)}> CHECK_FEATURES = {{{floats(check_features)}}};
inline constexpr double CHECK_PROBABILITY = {check_p:.9g};

}}  // namespace raze::scene_detect::cut_scorer_weights
"""
    path.write_text(text)
    subprocess.run(["clang-format", "-i", str(path)], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("features_csv")
    parser.add_argument("--train", nargs="+", required=True, help="parts to train on")
    parser.add_argument("--validate", nargs="+", required=True, help="parts for the threshold")
    parser.add_argument("--features", nargs="+", default=DEFAULT_FEATURES)
    parser.add_argument("--hidden", type=int, default=0, help="hidden units; 0: logistic")
    parser.add_argument("--l2", type=float, default=1e-3)
    parser.add_argument("--positive-weight", type=float, default=20.0)
    parser.add_argument("--steps", type=int, default=4000)
    parser.add_argument("--margin", type=float, default=0.5, help="log-odds above the negatives")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--ensemble", type=int, default=1, help="networks averaged, seeds on")
    parser.add_argument("--output", type=Path, default=HEADER)
    parser.add_argument("--dry-run", action="store_true", help="report, write nothing")
    args = parser.parse_args()

    rows, names, x_all, y, parts = load(args.features_csv)
    inputs = [names.index(n) for n in args.features]
    training = np.isin(parts, args.train)
    validation = np.isin(parts, args.validate)
    if not training.any() or not validation.any():
        sys.exit("train_cut_scorer: no rows for the --train or the --validate parts")
    bounds = (x_all[training][:, inputs].min(0).astype(np.float32),
              x_all[training][:, inputs].max(0).astype(np.float32))
    x = np.clip(x_all[:, inputs].astype(np.float32), *bounds)
    mean = x[training].mean(0)
    scale = x[training].std(0) + 1e-6
    layers = averaged([
        train((x[training] - mean) / scale, y[training], args.hidden, args.l2,
              args.positive_weight, args.steps, args.seed + k) for k in range(args.ensemble)])
    layers = fold_standardisation(layers, mean, scale)
    p = forward(layers, x)

    negatives = (training | validation) & (y == 0)
    highest = p[negatives].max()
    logit = np.log(highest / (1 - highest)) if highest < 1 else np.inf
    threshold = float(min(sigmoid(logit + args.margin), 1.0))

    print(f"features {args.features}, hidden {args.hidden}, threshold {threshold:.4f}")
    print(f"{'part':10} {'cuts':>5} {'taken':>6} {'others':>7} {'false':>6}  role")
    for part in sorted(set(parts)):
        here = parts == part
        role = ("train" if part in args.train else
                "validate" if part in args.validate else "report only")
        taken = here & (p >= threshold)
        print(f"{part:10} {int((here & (y == 1)).sum()):5} {int((taken & (y == 1)).sum()):6} "
              f"{int((here & (y == 0)).sum()):7} {int((taken & (y == 0)).sum()):6}  {role}")
        for i in np.where(taken)[0]:
            print(f"    {'cut  ' if y[i] else 'FALSE'} {rows[i]['clip']} {rows[i]['frame']} "
                  f"p={p[i]:.4f}")

    if args.dry_run:
        return
    checked = np.argmax(np.where(training & (y == 1), p, -1))
    check, check_p = x_all[checked], float(p[checked])
    command = " ".join(["/usr/bin/python3", "tools/train_cut_scorer.py", "features.csv"] +
                       sys.argv[2:])
    write_header(args.output, command, inputs, names, bounds, layers, threshold, check, check_p)
    print(f"wrote {args.output}")


if __name__ == "__main__":
    main()
