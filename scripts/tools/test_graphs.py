#!/usr/bin/python3
"""Writes the small ONNX graphs that the speech engine's tests run in ONNX Runtime: stand-ins for the watermark
generator and detector, a whole voice model folder, and the variants that the tests need, each computing something
simple enough to check.

usage: test_graphs.py OUT_DIR
       test_graphs.py --wide OUT_DIR   only the wide voice model, for the speech benchmark

Every graph is made by one function (the watermark's in GRAPHS, the voice model's in voice_model_files and
VOICE_VARIANTS); the output is the same on every run. Audio inputs are 32-bit float [1, 1, T] with a symbolic T and
payload inputs 32-bit integer [1, 16]; the voice graphs take the voice model's inputs with a symbolic token count N
and frame count L. All have the real models' names and types (ONNX Runtime refuses a feed of another type or name).
"""

import argparse
import hashlib
import json
import os
import sys

sys.dont_write_bytecode = True  # keep the repository free of __pycache__

import numpy as np  # noqa: E402
import onnx  # noqa: E402
from onnx import TensorProto, helper, numpy_helper  # noqa: E402

from model_files import atomic_output, fail  # noqa: E402

OPSET = 17
IR_VERSION = 8
PAYLOAD_BITS = 16
# The generator stand-ins add this much for each payload bit set, the first bit weighing most:
# sum(bit[i] * 2^(15 - i)) * PAYLOAD_STEP.
PAYLOAD_STEP = 1.0 / 2**18


def audio_input(name):
    return helper.make_tensor_value_info(name, TensorProto.FLOAT, [1, 1, "T"])


def payload_input(name):
    return helper.make_tensor_value_info(name, TensorProto.INT32, [1, PAYLOAD_BITS])


def constant(name, values, dtype=np.float32):
    return numpy_helper.from_array(np.asarray(values, dtype=dtype), name)


def model(nodes, name, inputs, outputs, initializers=()):
    graph = helper.make_graph(nodes, name, inputs, outputs, list(initializers))
    result = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)], producer_name="tolvex-tests")
    result.ir_version = IR_VERSION
    onnx.checker.check_model(result, full_check=True)
    return result


def payload_generator(name, audio, payload, audio_first=True):
    """out = audio + the payload's value (see PAYLOAD_STEP): the change it makes shows the payload it was given."""
    weights = [[2.0 ** (PAYLOAD_BITS - 1 - i) * PAYLOAD_STEP] for i in range(PAYLOAD_BITS)]
    nodes = [
        helper.make_node("Cast", [payload], ["bits"], to=TensorProto.FLOAT),
        helper.make_node("MatMul", ["bits", "weights"], ["offset"]),  # [1, 1]
        helper.make_node("Add", [audio, "offset"], ["marked"]),
    ]
    inputs = [audio_input(audio), payload_input(payload)]
    if not audio_first:
        inputs.reverse()
    outputs = [helper.make_tensor_value_info("marked", TensorProto.FLOAT, [1, 1, "T"])]
    return model(nodes, name, inputs, outputs, [constant("weights", weights)])


def watermark_generator():
    """The generator in the real model's form: audio first, then "message"."""
    return payload_generator("generator", "audio", "message")


def watermark_generator_message_first():
    """The payload input comes first and is found by its name, whatever its case."""
    return payload_generator("generator_message_first", "wave", "Secret_Message", audio_first=False)


def watermark_generator_unnamed():
    """No input name says "message": the second input is the payload."""
    return payload_generator("generator_unnamed", "wave", "bits_in")


def watermark_generator_tripling():
    """out = 3 × audio, a change of twice the audio: loud input is pushed beyond −1 … 1."""
    nodes = [helper.make_node("Mul", ["audio", "three"], ["marked"])]
    outputs = [helper.make_tensor_value_info("marked", TensorProto.FLOAT, [1, 1, "T"])]
    # The payload is not used, but the generator must still take it.
    inputs = [audio_input("audio"), payload_input("message")]
    return model(nodes, "generator_tripling", inputs, outputs, [constant("three", [3.0])])


def watermark_generator_short():
    """Gives back its audio without the last sample."""
    nodes = [helper.make_node("Slice", ["audio", "starts", "ends", "axes"], ["marked"])]
    outputs = [helper.make_tensor_value_info("marked", TensorProto.FLOAT, [1, 1, "U"])]
    initializers = [constant(name, [value], np.int64) for name, value in (("starts", 0), ("ends", -1), ("axes", 2))]
    inputs = [audio_input("audio"), payload_input("message")]
    return model(nodes, "generator_short", inputs, outputs, initializers)


def watermark_generator_one_hop():
    """Takes exactly one hop of audio (320 samples) and gives it back; any other length fails to run."""
    nodes = [helper.make_node("Identity", ["audio"], ["marked"])]
    inputs = [helper.make_tensor_value_info("audio", TensorProto.FLOAT, [1, 1, 320]), payload_input("message")]
    outputs = [helper.make_tensor_value_info("marked", TensorProto.FLOAT, [1, 1, 320])]
    return model(nodes, "generator_one_hop", inputs, outputs)


def watermark_generator_inputs(count):
    """A generator-like graph with `count` inputs: the audio and count − 1 payload inputs, none of them used."""
    names = ["message", "extra"][:count - 1]
    inputs = [audio_input("audio")] + [payload_input(name) for name in names]
    nodes = [helper.make_node("Identity", ["audio"], ["marked"])]
    outputs = [helper.make_tensor_value_info("marked", TensorProto.FLOAT, [1, 1, "T"])]
    return model(nodes, f"generator_{count}_inputs", inputs, outputs)


def constant_output(name, values, audio_zero):
    """Nodes that give `values` as the output `name`, plus 0 × the audio's sum, so the output depends on the input."""
    return [
        helper.make_node("Constant", [], [name + "_values"], value=constant(name + "_values", values)),
        helper.make_node("Add", [name + "_values", audio_zero], [name]),
    ]


def fixed_detector(name, outputs):
    """A detector whose outputs (name → array) are fixed whatever the audio."""
    nodes = [
        helper.make_node("ReduceSum", ["audio"], ["audio_sum"], keepdims=0),
        helper.make_node("Mul", ["audio_sum", "zero"], ["audio_zero"]),
    ]
    infos = []
    for output, values in outputs.items():
        values = np.asarray(values, dtype=np.float32)
        nodes += constant_output(output, values, "audio_zero")
        infos.append(helper.make_tensor_value_info(output, TensorProto.FLOAT, list(values.shape)))
    return model(nodes, name, [audio_input("audio")], infos, [constant("zero", 0.0)])


def watermark_detector():
    """Probabilities [1, 2, 100] (the first channel all 0.9, the second 60 × 0.8 then 40 × 0.2) and the payload
    bits [1, 16] alternating 0.9 and 0.1."""
    probabilities = np.stack([np.full(100, 0.9), np.concatenate([np.full(60, 0.8), np.full(40, 0.2)])])[None]
    bits = np.array([[0.9, 0.1] * (PAYLOAD_BITS // 2)])
    return fixed_detector("detector", {"probabilities": probabilities, "bits": bits})


def watermark_detector_not_finite():
    """One channel of probabilities with a NaN among them, and bits with infinities."""
    probabilities = np.array([[[0.9, np.nan, 0.2, 0.7]]])
    bits = np.array([[np.inf, -np.inf, 0.6]])
    return fixed_detector("detector_not_finite", {"probabilities": probabilities, "bits": bits})


# The voice model: tts.json's four integers, which the graphs below are made for.
VOICE_RATE = 48000
BASE_CHUNK = 480
COMPRESS = 2
LATENT_DIM = 4
CHUNK = BASE_CHUNK * COMPRESS       # samples per latent frame
CHANNELS = LATENT_DIM * COMPRESS    # latent channels
SECONDS_PER_TOKEN = 0.05            # what the duration predictor says of every token
TONE_STEP = 2 * np.pi * 0.01        # the vocoder's tone advances this many radians a sample (480 Hz at 48 kHz)
STYLE_TTL_DIMS = [1, 4, 8]
STYLE_DP_DIMS = [1, 2, 4]
VOICES = ["F1", "F2", "F3", "F4", "F5", "M1", "M2", "M3", "M4", "M5"]
TOKEN_TABLE_SIZE = 128


def float_input(name, shape):
    return helper.make_tensor_value_info(name, TensorProto.FLOAT, shape)


def text_inputs(style):
    """The inputs that the duration predictor and the text encoder share; `style` is style_dp or style_ttl."""
    dims = STYLE_DP_DIMS if style == "style_dp" else STYLE_TTL_DIMS
    return [helper.make_tensor_value_info("text_ids", TensorProto.INT64, [1, "N"]), float_input(style, dims),
            float_input("text_mask", [1, 1, "N"])]


def duration_predictor(output="duration"):
    """SECONDS_PER_TOKEN for each token of the mask: duration [1]."""
    nodes = [helper.make_node("ReduceSum", ["text_mask", "all_axes"], ["tokens"], keepdims=0),
             helper.make_node("Mul", ["tokens", "per_token"], ["length"]),
             helper.make_node("Reshape", ["length", "one"], [output])]
    initializers = [constant("all_axes", [0, 1, 2], np.int64), constant("per_token", SECONDS_PER_TOKEN),
                    constant("one", [1], np.int64)]
    return model(nodes, "duration_predictor", text_inputs("style_dp"), [float_input(output, [1])], initializers)


def duration_predictor_reading_ids():
    """The sum of the token ids ÷ 100 seconds, so the ids the engine sends show in the length of the speech."""
    nodes = [helper.make_node("Cast", ["text_ids"], ["ids"], to=TensorProto.FLOAT),
             helper.make_node("ReduceSum", ["ids", "all_axes"], ["sum"], keepdims=1),
             helper.make_node("Div", ["sum", "hundred"], ["seconds"]),
             helper.make_node("Reshape", ["seconds", "one"], ["duration"])]
    initializers = [constant("all_axes", [0, 1], np.int64), constant("hundred", 100.0),
                    constant("one", [1], np.int64)]
    return model(nodes, "duration_predictor_ids", text_inputs("style_dp"), [float_input("duration", [1])],
                 initializers)


def text_encoder(output="text_emb"):
    """The token ids cast to 32-bit integers: an embedding that is not float, passed on as it came."""
    nodes = [helper.make_node("Cast", ["text_ids"], [output], to=TensorProto.INT32)]
    outputs = [helper.make_tensor_value_info(output, TensorProto.INT32, [1, "N"])]
    return model(nodes, "text_encoder", text_inputs("style_ttl"), outputs)


def estimator_inputs():
    return [float_input("noisy_latent", [1, CHANNELS, "L"]),
            helper.make_tensor_value_info("text_emb", TensorProto.INT32, [1, "N"]),
            float_input("style_ttl", STYLE_TTL_DIMS), float_input("latent_mask", [1, 1, "L"]),
            float_input("text_mask", [1, 1, "N"]), float_input("current_step", [1]), float_input("total_step", [1])]


def vector_estimator(divisor="total_step", output="denoised_latent"):
    """Every value (current_step + 1) ÷ `divisor` (total_step or the constant 100), whatever the noise: after the
    last of total_step steps the latent is exactly 1."""
    nodes = [helper.make_node("Mul", ["noisy_latent", "zero"], ["zeros"]),
             helper.make_node("Add", ["current_step", "one"], ["step"]),
             helper.make_node("Div", ["step", divisor], ["level"]),
             helper.make_node("Add", ["zeros", "level"], [output])]
    initializers = [constant("zero", 0.0), constant("one", 1.0)]
    if divisor != "total_step":
        initializers.append(constant(divisor, 100.0))
    return model(nodes, "vector_estimator", estimator_inputs(), [float_input(output, [1, CHANNELS, "L"])],
                 initializers)


def vector_estimator_pass_through():
    """Gives the noisy latent back unchanged."""
    nodes = [helper.make_node("Identity", ["noisy_latent"], ["denoised_latent"])]
    return model(nodes, "vector_estimator_pass_through", estimator_inputs(),
                 [float_input("denoised_latent", [1, CHANNELS, "L"])])


def vector_estimator_doubled():
    """A latent of twice the frames it was given: the wrong size for the next step."""
    nodes = [helper.make_node("Concat", ["noisy_latent", "noisy_latent"], ["denoised_latent"], axis=2)]
    return model(nodes, "vector_estimator_doubled", estimator_inputs(),
                 [float_input("denoised_latent", [1, CHANNELS, "M"])])


def vocoder():
    """A tone of L × CHUNK samples (TONE_STEP radians a sample) scaled by the latent's mean."""
    nodes = [helper.make_node("Shape", ["latent"], ["shape"]),
             helper.make_node("Gather", ["shape", "frame_axis"], ["frames"]),
             helper.make_node("Mul", ["frames", "chunk"], ["count_int"]),
             helper.make_node("Cast", ["count_int"], ["count"], to=TensorProto.FLOAT),
             helper.make_node("Range", ["start", "count", "step"], ["index"]),
             helper.make_node("Mul", ["index", "tone_step"], ["phase"]),
             helper.make_node("Sin", ["phase"], ["tone"]),
             helper.make_node("ReduceMean", ["latent"], ["level"], keepdims=0),
             helper.make_node("Mul", ["tone", "level"], ["wav_tts"])]
    initializers = [constant("frame_axis", 2, np.int64), constant("chunk", CHUNK, np.int64),
                    constant("start", 0.0), constant("step", 1.0), constant("tone_step", TONE_STEP)]
    return model(nodes, "vocoder", [float_input("latent", [1, CHANNELS, "L"])], [float_input("wav_tts", ["W"])],
                 initializers)


def vocoder_playing_latent():
    """The latent's values × 0.1, in order, as samples."""
    nodes = [helper.make_node("Reshape", ["latent", "flat"], ["values"]),
             helper.make_node("Mul", ["values", "tenth"], ["wav_tts"])]
    initializers = [constant("flat", [-1], np.int64), constant("tenth", 0.1)]
    return model(nodes, "vocoder_playing_latent", [float_input("latent", [1, CHANNELS, "L"])],
                 [float_input("wav_tts", ["W"])], initializers)


def tts_config(rate):
    return {"ae": {"sample_rate": rate, "base_chunk_size": BASE_CHUNK},
            "ttl": {"chunk_compress_factor": COMPRESS, "latent_dim": LATENT_DIM}, "note": "made for the tests"}


def token_table():
    """Scalar i → (7 i + 3) mod 101: not the scalar itself, so a lookup that is off shows."""
    return [(7 * i + 3) % 101 for i in range(TOKEN_TABLE_SIZE)]


def style_entry(dims, count, offset):
    """A style tensor of `dims` whose data (nested one level per dimension) holds `count` values."""
    values = np.arange(count, dtype=np.float64) / 100 + offset
    return {"dims": dims, "data": values.reshape(dims).tolist() if count == np.prod(dims) else [values.tolist()]}


def style(number, ttl_values=None):
    ttl_count = int(np.prod(STYLE_TTL_DIMS)) if ttl_values is None else ttl_values
    return {"style_ttl": style_entry(STYLE_TTL_DIMS, ttl_count, number),
            "style_dp": style_entry(STYLE_DP_DIMS, int(np.prod(STYLE_DP_DIMS)), -number)}


def write_file(path, data):
    with atomic_output(path) as temp:
        if isinstance(data, onnx.ModelProto):
            onnx.save(data, temp)
        else:
            with open(temp, "w") as out:
                json.dump(data, out)


def voice_model_files():
    """Path inside the voice model folder → its content (a graph or a JSON value)."""
    files = {"onnx/tts.json": tts_config(VOICE_RATE), "onnx/unicode_indexer.json": token_table(),
             "onnx/duration_predictor.onnx": duration_predictor(), "onnx/text_encoder.onnx": text_encoder(),
             "onnx/vector_estimator.onnx": vector_estimator(), "onnx/vocoder.onnx": vocoder(),
             "watermark/audioseal_generator_16bits.onnx": watermark_generator_inputs(2)}
    for number, voice in enumerate(VOICES):
        files[f"voice_styles/{voice}.json"] = style(number)
    return files


# Variant file name → its content; a test puts one in place of the model folder's file it stands for.
VOICE_VARIANTS = {
    "tts_44100.json": lambda: tts_config(44100),
    "duration_predictor_ids.onnx": duration_predictor_reading_ids,
    "duration_predictor_no_output.onnx": lambda: duration_predictor(output="seconds"),
    "text_encoder_no_output.onnx": lambda: text_encoder(output="embedding"),
    "vector_estimator_hundredths.onnx": lambda: vector_estimator(divisor="hundred"),
    "vector_estimator_pass_through.onnx": vector_estimator_pass_through,
    "vector_estimator_doubled.onnx": vector_estimator_doubled,
    "vocoder_playing_latent.onnx": vocoder_playing_latent,
    "style_not_fitting.json": lambda: style(0, ttl_values=int(np.prod(STYLE_TTL_DIMS)) - 1),
}


def write_voice_model(out_dir):
    """The voice model folder voice/supertonic-3, its variants in voice/variants and the folder's file list
    voice/supertonic-3.files.json (name, bytes, sha256 of every file, as the model manager's catalogue holds them)."""
    folder = os.path.join(out_dir, "voice", "supertonic-3")
    listing = []
    for name, content in voice_model_files().items():
        path = os.path.join(folder, name)
        write_file(path, content)
        with open(path, "rb") as written:
            data = written.read()
        listing.append({"name": name, "bytes": len(data), "sha256": hashlib.sha256(data).hexdigest()})
    write_file(os.path.join(out_dir, "voice", "supertonic-3.files.json"), listing)
    for name, make in VOICE_VARIANTS.items():
        write_file(os.path.join(out_dir, "voice", "variants", name), make())


# The wide voice model: the test model's contract with graphs that do real work, so that one sentence takes a few
# hundred milliseconds in ONNX Runtime and a benchmark can weigh what the speech server adds to those runs. The
# estimator is dense layers over each latent frame (C → H, WIDE_DEPTH × H → H sharing one weight, H → C), the vocoder
# two (C → H → CHUNK samples) and the generator two convolutions over the 16 kHz audio (1 → M → 1 channels, K taps).
WIDE_HIDDEN = 1536
WIDE_DEPTH = 6
WIDE_MARK_CHANNELS = 32
WIDE_MARK_KERNEL = 63


def dense_layers(source, weights, prefix):
    """Nodes of tanh layers over [1, L, ·], one per weight name in order, ending in prefix + "_out"."""
    nodes, current = [], source
    for index, weight in enumerate(weights):
        name = f"{prefix}{index}"
        nodes += [helper.make_node("MatMul", [current, weight], [name + "_sum"]),
                  helper.make_node("Tanh", [name + "_sum"], [name])]
        current = name
    nodes.append(helper.make_node("Identity", [current], [prefix + "_out"]))
    return nodes


def dense_weights(name, rows, columns, rng):
    return constant(name, rng.standard_normal((rows, columns)) / np.sqrt(rows))


def wide_vector_estimator(rng):
    """The latent through the dense layers, halved, plus (current_step + 1) ÷ total_step."""
    weights = [dense_weights("est_in", CHANNELS, WIDE_HIDDEN, rng),
               dense_weights("est_mid", WIDE_HIDDEN, WIDE_HIDDEN, rng),
               dense_weights("est_back", WIDE_HIDDEN, CHANNELS, rng)]
    layers = dense_layers("frames", ["est_in"] + ["est_mid"] * WIDE_DEPTH + ["est_back"], "est")
    nodes = ([helper.make_node("Transpose", ["noisy_latent"], ["frames"], perm=[0, 2, 1])] + layers +
             [helper.make_node("Transpose", ["est_out"], ["channels"], perm=[0, 2, 1]),
              helper.make_node("Mul", ["channels", "half"], ["halved"]),
              helper.make_node("Add", ["current_step", "one"], ["step"]),
              helper.make_node("Div", ["step", "total_step"], ["level"]),
              helper.make_node("Add", ["halved", "level"], ["denoised_latent"])])
    initializers = weights + [constant("half", 0.5), constant("one", 1.0)]
    return model(nodes, "vector_estimator_wide", estimator_inputs(),
                 [float_input("denoised_latent", [1, CHANNELS, "L"])], initializers)


def wide_vocoder(rng):
    """Each latent frame through two dense layers into its CHUNK samples, in frame order."""
    weights = [dense_weights("voc_in", CHANNELS, WIDE_HIDDEN, rng), dense_weights("voc_out_w", WIDE_HIDDEN, CHUNK, rng)]
    layers = dense_layers("frames", ["voc_in", "voc_out_w"], "voc")
    nodes = ([helper.make_node("Transpose", ["latent"], ["frames"], perm=[0, 2, 1])] + layers +
             [helper.make_node("Reshape", ["voc_out", "flat"], ["wav_tts"])])
    return model(nodes, "vocoder_wide", [float_input("latent", [1, CHANNELS, "L"])], [float_input("wav_tts", ["W"])],
                 weights + [constant("flat", [-1], np.int64)])


def wide_watermark_generator(rng):
    """The audio plus a small change made by two convolutions, plus the payload's value as the stand-in adds it."""
    k, m, pad = WIDE_MARK_KERNEL, WIDE_MARK_CHANNELS, WIDE_MARK_KERNEL // 2
    weights = [[2.0 ** (PAYLOAD_BITS - 1 - i) * PAYLOAD_STEP] for i in range(PAYLOAD_BITS)]
    nodes = [helper.make_node("Conv", ["audio", "spread"], ["spread_sum"], pads=[pad, pad]),
             helper.make_node("Tanh", ["spread_sum"], ["spread_out"]),
             helper.make_node("Conv", ["spread_out", "gather"], ["change"], pads=[pad, pad]),
             helper.make_node("Mul", ["change", "small"], ["small_change"]),
             helper.make_node("Cast", ["message"], ["bits"], to=TensorProto.FLOAT),
             helper.make_node("MatMul", ["bits", "weights"], ["offset"]),
             helper.make_node("Add", ["audio", "small_change"], ["changed"]),
             helper.make_node("Add", ["changed", "offset"], ["marked"])]
    initializers = [constant("spread", rng.standard_normal((m, 1, k)) / np.sqrt(k)),
                    constant("gather", rng.standard_normal((1, m, k)) / np.sqrt(m * k)),
                    constant("small", 1e-3), constant("weights", weights)]
    outputs = [helper.make_tensor_value_info("marked", TensorProto.FLOAT, [1, 1, "T"])]
    return model(nodes, "generator_wide", [audio_input("audio"), payload_input("message")], outputs, initializers)


def write_wide_voice_model(out_dir):
    """The wide model folder voice/wide/supertonic-3: the test model's files with its own estimator, vocoder and
    generator."""
    rng = np.random.default_rng(2026)
    files = voice_model_files()
    files["onnx/vector_estimator.onnx"] = wide_vector_estimator(rng)
    files["onnx/vocoder.onnx"] = wide_vocoder(rng)
    files["watermark/audioseal_generator_16bits.onnx"] = wide_watermark_generator(rng)
    for name, content in files.items():
        write_file(os.path.join(out_dir, "voice", "wide", "supertonic-3", name), content)


# File name → the function that makes the graph.
GRAPHS = {
    "audioseal_generator_16bits.onnx": watermark_generator,
    "generator_message_first.onnx": watermark_generator_message_first,
    "generator_unnamed.onnx": watermark_generator_unnamed,
    "generator_tripling.onnx": watermark_generator_tripling,
    "generator_short.onnx": watermark_generator_short,
    "generator_one_hop.onnx": watermark_generator_one_hop,
    "generator_one_input.onnx": lambda: watermark_generator_inputs(1),
    "generator_three_inputs.onnx": lambda: watermark_generator_inputs(3),
    "detector.onnx": watermark_detector,
    "detector_not_finite.onnx": watermark_detector_not_finite,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wide", action="store_true", help="write only the wide voice model")
    parser.add_argument("out_dir", help="folder to write the graphs into (made when missing)")
    arguments = parser.parse_args()
    out_dir = arguments.out_dir
    try:
        os.makedirs(out_dir, exist_ok=True)
    except OSError as error:
        fail(f"cannot make '{out_dir}': {error}")
    if arguments.wide:
        write_wide_voice_model(out_dir)
        return
    for file_name, make in GRAPHS.items():
        with atomic_output(os.path.join(out_dir, file_name)) as temp:
            onnx.save(make(), temp)
    write_voice_model(out_dir)


if __name__ == "__main__":
    main()
