#!/usr/bin/python3
"""Converts the Silero voice-activity model (v5, ONNX) into the legacy ggml file that
whisper.cpp's voice-activity API loads.

usage: silero_to_ggml.py SILERO_VAD_V5.onnx OUT.bin

The ONNX graph holds two copies of the network, one per sample rate, as Constant nodes inside
an If on `sr == 16000`; the 16 kHz copy is the one whisper.cpp runs.
"""

import argparse
import sys

sys.dont_write_bytecode = True  # keep the repository free of __pycache__

import numpy as np  # noqa: E402
import onnx  # noqa: E402
from onnx import numpy_helper  # noqa: E402

from model_files import GGML_MAGIC, atomic_output, fail, write_i32, write_string, write_tensor  # noqa: E402

SAMPLE_RATE = 16000
MODEL_TYPE = "silero-16k"
VERSION = (5, 0, 0)
WINDOW = 512   # samples per detection step
CONTEXT = 64   # samples carried over from the previous step
ENCODER = [(129, 128), (128, 64), (64, 64), (64, 128)]  # (in, out) channels, kernel 3 each
KERNEL = 3
LSTM_INPUT = 128
LSTM_HIDDEN = 128
FINAL_CONV = (128, 1)

F16, F32 = np.float16, np.float32

# (name in the ONNX graph, name whisper.cpp expects, numpy shape, stored type, ggml dims or None
# for the reversed numpy shape). whisper.cpp reads each tensor straight into a tensor of its own
# type and shape, so both must match it exactly.
TENSORS = [
    ("stft.forward_basis_buffer", "_model.stft.forward_basis_buffer", (258, 1, 256), F16, None),
    *[
        entry
        for i, (cin, cout) in enumerate(ENCODER)
        for entry in (
            (f"encoder.{i}.reparam_conv.weight", f"_model.encoder.{i}.reparam_conv.weight",
             (cout, cin, KERNEL), F16, None),
            (f"encoder.{i}.reparam_conv.bias", f"_model.encoder.{i}.reparam_conv.bias", (cout,), F32, None),
        )
    ],
    ("decoder.rnn.weight_ih", "_model.decoder.rnn.weight_ih", (4 * LSTM_HIDDEN, LSTM_INPUT), F32, None),
    ("decoder.rnn.weight_hh", "_model.decoder.rnn.weight_hh", (4 * LSTM_HIDDEN, LSTM_HIDDEN), F32, None),
    ("decoder.rnn.bias_ih", "_model.decoder.rnn.bias_ih", (4 * LSTM_HIDDEN,), F32, None),
    ("decoder.rnn.bias_hh", "_model.decoder.rnn.bias_hh", (4 * LSTM_HIDDEN,), F32, None),
    # a 1x1 convolution: whisper.cpp holds its weight as a [in, 1] matrix
    ("decoder.decoder.2.weight", "_model.decoder.decoder.2.weight", (1, FINAL_CONV[0], 1), F16,
     [FINAL_CONV[0], 1]),
    ("decoder.decoder.2.bias", "_model.decoder.decoder.2.bias", (1,), F32, None),
]


def constant_value(graph, output_name):
    for node in graph.node:
        if node.op_type == "Constant" and list(node.output) == [output_name]:
            return numpy_helper.to_array(node.attribute[0].t)
    return None


def branch_for_16k(graph):
    """The subgraph that the If on `sr == 16000` runs."""
    for node in graph.node:
        if node.op_type != "If":
            continue
        condition = next((n for n in graph.node if node.input[0] in n.output), None)
        if condition is None or condition.op_type != "Equal" or "sr" not in condition.input:
            continue
        other = next(name for name in condition.input if name != "sr")
        rate = constant_value(graph, other)
        if rate is None or int(rate) != SAMPLE_RATE:
            continue
        return next(a.g for a in node.attribute if a.name == "then_branch")
    return None


def branch_constants(branch):
    """Constant nodes of the branch by their output name."""
    return {
        node.output[0]: numpy_helper.to_array(node.attribute[0].t)
        for node in branch.node
        if node.op_type == "Constant" and node.attribute and node.attribute[0].name == "value"
    }


def find_weight(constants, onnx_name):
    """Constants carry a prefix added when the branch was inlined, e.g.
    'If_0_then_branch__Inline_0__encoder.0.reparam_conv.weight'."""
    matches = [value for name, value in constants.items() if name == onnx_name or name.endswith("__" + onnx_name)]
    if len(matches) != 1:
        fail(f"expected one constant named like '{onnx_name}' in the 16 kHz branch, found {len(matches)}")
    return matches[0]


def write_model(path, weights):
    with atomic_output(path) as temp, open(temp, "wb") as out:
        write_i32(out, GGML_MAGIC)
        write_string(out, MODEL_TYPE)
        write_i32(out, *VERSION)
        write_i32(out, WINDOW, CONTEXT)
        write_i32(out, len(ENCODER))
        for cin, cout in ENCODER:
            write_i32(out, cin, cout, KERNEL)
        write_i32(out, LSTM_INPUT, LSTM_HIDDEN)
        write_i32(out, *FINAL_CONV)
        for (_, name, _, stored, dims), value in zip(TENSORS, weights):
            write_tensor(out, name, value.astype(stored), dims)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("onnx_model", help="silero_vad_v5.onnx")
    parser.add_argument("output", help="ggml file to write")
    args = parser.parse_args()

    try:
        model = onnx.load(args.onnx_model)
    except Exception as error:  # onnx raises several unrelated types for unreadable files
        fail(f"cannot read ONNX model '{args.onnx_model}': {error}")

    branch = branch_for_16k(model.graph)
    if branch is None:
        fail(f"'{args.onnx_model}' has no If on sr == {SAMPLE_RATE}: not a Silero v5 model")
    constants = branch_constants(branch)

    weights = []
    for onnx_name, _, shape, _, _ in TENSORS:
        value = find_weight(constants, onnx_name)
        if value.shape != shape or value.dtype != np.float32:
            fail(f"'{onnx_name}' is {value.dtype}{list(value.shape)}, expected float32{list(shape)}")
        weights.append(value)

    write_model(args.output, weights)


if __name__ == "__main__":
    main()
