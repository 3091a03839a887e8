#!/usr/bin/python3
"""Writes a tiny whisper model with random weights in whisper.cpp's legacy ggml format.

usage: tiny_whisper_model.py WHISPER_CPP_SOURCE_DIR OUT.bin

The model loads and runs like a real multilingual one (language options work) but its text is
gibberish of three words or fewer: it exists to exercise the plumbing around whisper.cpp, not speech recognition.
The source tree is read to check that its loader expects exactly the tensors written here.
"""

import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the repository free of __pycache__

import numpy as np  # noqa: E402

from model_files import GGML_MAGIC, atomic_output, fail, write_i32, write_tensor  # noqa: E402

SEED = 20240611
SAMPLE_RATE = 16000

N_VOCAB = 51865      # the smallest vocabulary whisper.cpp treats as multilingual
N_BASE_TOKENS = 50257  # tokens stored in the file; the loader adds the special ones after them
N_AUDIO_CTX = 1500   # 30 s of audio after the two convolutions: what the encoder is fed
N_TEXT_CTX = 448
N_STATE = 32         # audio and text width must be equal
N_HEAD = 2
N_LAYER = 1
N_MELS = 80
TOKEN_EOT = N_BASE_TOKENS  # the first special token of a multilingual vocabulary ends the text
END_POSITION = 7     # the prompt takes four positions: three words, then the end
EOT_SCALE = 4.0
POSITION_SCALE = 10.0
FTYPE_F16 = 1

F16, F32 = np.float16, np.float32

LAYER_TENSORS = [  # (name inside a block, shape as (rows, cols) or (n,), type)
    ("mlp_ln.weight", (N_STATE,), F32), ("mlp_ln.bias", (N_STATE,), F32),
    ("mlp.0.weight", (4 * N_STATE, N_STATE), F16), ("mlp.0.bias", (4 * N_STATE,), F32),
    ("mlp.2.weight", (N_STATE, 4 * N_STATE), F16), ("mlp.2.bias", (N_STATE,), F32),
]


def attention_tensors(prefix):
    return [
        (f"{prefix}_ln.weight", (N_STATE,), F32), (f"{prefix}_ln.bias", (N_STATE,), F32),
        (f"{prefix}.query.weight", (N_STATE, N_STATE), F16), (f"{prefix}.query.bias", (N_STATE,), F32),
        (f"{prefix}.key.weight", (N_STATE, N_STATE), F16),
        (f"{prefix}.value.weight", (N_STATE, N_STATE), F16), (f"{prefix}.value.bias", (N_STATE,), F32),
        (f"{prefix}.out.weight", (N_STATE, N_STATE), F16), (f"{prefix}.out.bias", (N_STATE,), F32),
    ]


def tensor_table():
    """(name, numpy shape, type) in the order whisper.cpp creates them; numpy shapes are the
    reverse of ggml's, so a ggml [3, n_mels, n_state] convolution is (n_state, n_mels, 3) here."""
    encoder = [
        ("encoder.positional_embedding", (N_AUDIO_CTX, N_STATE), F32),
        ("encoder.conv1.weight", (N_STATE, N_MELS, 3), F16), ("encoder.conv1.bias", (N_STATE, 1), F32),
        ("encoder.conv2.weight", (N_STATE, N_STATE, 3), F16), ("encoder.conv2.bias", (N_STATE, 1), F32),
        ("encoder.ln_post.weight", (N_STATE,), F32), ("encoder.ln_post.bias", (N_STATE,), F32),
    ]
    for i in range(N_LAYER):
        block = f"encoder.blocks.{i}."
        encoder += [(block + name, shape, t) for name, shape, t in LAYER_TENSORS + attention_tensors("attn")]
    decoder = [
        ("decoder.positional_embedding", (N_TEXT_CTX, N_STATE), F32),
        ("decoder.token_embedding.weight", (N_VOCAB, N_STATE), F16),
        ("decoder.ln.weight", (N_STATE,), F32), ("decoder.ln.bias", (N_STATE,), F32),
    ]
    for i in range(N_LAYER):
        block = f"decoder.blocks.{i}."
        decoder += [
            (block + name, shape, t)
            for name, shape, t in LAYER_TENSORS + attention_tensors("attn") + attention_tensors("cross_attn")
        ]
    return encoder + decoder


def check_source_tree(source_dir, tensors):
    """Fails unless the tree's loader names exactly these tensors and uses whisper's FFT size."""
    arch = os.path.join(source_dir, "src", "whisper-arch.h")
    header = os.path.join(source_dir, "include", "whisper.h")
    try:
        with open(arch, encoding="utf-8") as f:
            expected = set(re.findall(r'"((?:encoder|decoder)\.[^"]*)"', f.read()))
        with open(header, encoding="utf-8") as f:
            n_fft = re.search(r"#define\s+WHISPER_N_FFT\s+(\d+)", f.read())
    except OSError as error:
        fail(f"'{source_dir}' is not a whisper.cpp source tree: {error}")
    written = {re.sub(r"\.blocks\.\d+\.", ".blocks.%d.", name) for name, _, _ in tensors}
    if written != expected:
        fail(f"the loader in '{source_dir}' expects other tensors: "
             f"missing here {sorted(expected - written)}, unknown there {sorted(written - expected)}")
    if not n_fft:
        fail(f"WHISPER_N_FFT not found in '{header}'")
    return int(n_fft.group(1))


def mel_filters(n_fft):
    """Triangular filters evenly spaced on the mel scale over 0..8 kHz, one row per mel band."""
    n_bins = n_fft // 2 + 1
    mel = lambda hz: 2595.0 * np.log10(1.0 + hz / 700.0)  # noqa: E731
    edges_mel = np.linspace(mel(0.0), mel(SAMPLE_RATE / 2), N_MELS + 2)
    edges_hz = 700.0 * (10.0 ** (edges_mel / 2595.0) - 1.0)
    bins_hz = np.linspace(0.0, SAMPLE_RATE / 2, n_bins)
    lower, centre, upper = edges_hz[:-2, None], edges_hz[1:-1, None], edges_hz[2:, None]
    rising = (bins_hz - lower) / (centre - lower)
    falling = (upper - bins_hz) / (upper - centre)
    return np.maximum(0.0, np.minimum(rising, falling)).astype(F32)


def vocabulary(rng):
    """Printable ASCII tokens: the single characters, then short random words."""
    letters = np.array(list("abcdefghijklmnopqrstuvwxyz"))
    tokens = [chr(c).encode() for c in range(32, 127)]
    while len(tokens) < N_BASE_TOKENS:
        word = "".join(rng.choice(letters, size=int(rng.integers(2, 8))))
        tokens.append((" " + word if rng.random() < 0.5 else word).encode())
    return tokens


def random_weight(rng, name, shape, dtype):
    if name.endswith("ln.weight") or name.endswith("ln_post.weight"):
        return np.ones(shape, dtype)  # layer norms start as identity, like a fresh model
    return (rng.standard_normal(shape) * 0.02).astype(dtype)


def direction(rng):
    """A unit vector with no mean: a layer norm's centring leaves its share of a vector as it is."""
    d = rng.standard_normal(N_STATE)
    d -= d.mean()
    return d / np.linalg.norm(d)


def without(weight, d):
    """The weight with nothing of `d` in what it writes to the residual stream (its rows are that stream)."""
    flat = weight.astype(np.float64).reshape(N_STATE, -1)
    return (flat - np.outer(d, d @ flat)).reshape(weight.shape).astype(weight.dtype)


def ending_speech(weights, d):
    """Makes the decoder end every text after a few words, as real speech does: random weights say words until
    the context is full (224 tokens, each of five fallbacks), which kept a 1 s tone busy for minutes on two cores.
    Up to END_POSITION nothing in the decoder's residual stream points along `d`, so end-of-text stays one token
    among 51,865; from there the positions point along it, and end-of-text, whose embedding is `d` scaled up, wins
    at every temperature."""
    tokens = without(weights["decoder.token_embedding.weight"].T, d).T
    tokens[TOKEN_EOT] = EOT_SCALE * d
    weights["decoder.token_embedding.weight"] = tokens
    positions = without(weights["decoder.positional_embedding"].T, d).T
    positions[END_POSITION:] = POSITION_SCALE * d
    weights["decoder.positional_embedding"] = positions.astype(F32)
    weights["decoder.ln.bias"] = without(weights["decoder.ln.bias"], d)
    for name in list(weights):
        if name.startswith("decoder.blocks.") and re.search(r"(attn\.out|mlp\.2)\.(weight|bias)$", name):
            weights[name] = without(weights[name], d)


def write_model(path, n_fft, rng, tensors):
    with atomic_output(path) as temp, open(temp, "wb") as out:
        write_i32(out, GGML_MAGIC)
        write_i32(out, N_VOCAB, N_AUDIO_CTX, N_STATE, N_HEAD, N_LAYER,
                  N_TEXT_CTX, N_STATE, N_HEAD, N_LAYER, N_MELS, FTYPE_F16)
        filters = mel_filters(n_fft)
        write_i32(out, *filters.shape)
        out.write(filters.astype("<f4").tobytes())
        tokens = vocabulary(rng)
        write_i32(out, len(tokens))
        for token in tokens:
            write_i32(out, len(token))
            out.write(token)
        weights = {name: random_weight(rng, name, shape, dtype) for name, shape, dtype in tensors}
        ending_speech(weights, direction(rng))
        for name, _, _ in tensors:
            write_tensor(out, name, weights[name])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("whisper_source", help="whisper.cpp source tree")
    parser.add_argument("output", help="model file to write")
    args = parser.parse_args()

    tensors = tensor_table()
    n_fft = check_source_tree(args.whisper_source, tensors)
    write_model(args.output, n_fft, np.random.default_rng(SEED), tensors)


if __name__ == "__main__":
    main()
