#!/usr/bin/python3
"""Writes a tiny llama-architecture GGUF model with random weights, using the gguf-py package of
the given llama.cpp tree and the llama SentencePiece vocabulary that ships with it.

usage: tiny_gguf_model.py LLAMA_CPP_SOURCE_DIR OUT.gguf

llama-server loads and serves it (with a ChatML chat template); its replies are gibberish.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep the repository free of __pycache__

import numpy as np  # noqa: E402

from model_files import atomic_output, fail  # noqa: E402

SEED = 20240611
VOCAB_FILE = os.path.join("models", "ggml-vocab-llama-spm.gguf")

N_EMBD = 64
N_HEAD = 2
N_FF = 128
N_LAYER = 1
N_CTX = 2048
RMS_EPS = 1e-5

CHATML_TEMPLATE = (
    "{% for message in messages %}"
    "{{ '<|im_start|>' + message['role'] + '\\n' + message['content'] + '<|im_end|>' + '\\n' }}"
    "{% endfor %}"
    "{% if add_generation_prompt %}{{ '<|im_start|>assistant\\n' }}{% endif %}"
)


def import_gguf(source_dir):
    package = os.path.join(source_dir, "gguf-py")
    if not os.path.isdir(os.path.join(package, "gguf")):
        fail(f"'{source_dir}' is not a llama.cpp source tree (no gguf-py/gguf)")
    sys.path.insert(0, package)
    import gguf
    return gguf


def tokenizer_fields(gguf, path):
    """Every tokenizer.* key of the vocabulary file as (key, value, type, element type)."""
    try:
        reader = gguf.GGUFReader(path)
    except (OSError, ValueError) as error:
        fail(f"cannot read vocabulary '{path}': {error}")
    fields = []
    for key, field in reader.fields.items():
        if key.startswith("tokenizer."):
            kind = field.types[0]
            element = field.types[-1] if kind == gguf.GGUFValueType.ARRAY else None
            fields.append((key, field.contents(), kind, element))
    if not any(key == "tokenizer.ggml.tokens" for key, *_ in fields):
        fail(f"'{path}' holds no tokens")
    return fields, len(reader.fields["tokenizer.ggml.tokens"].data)


def tensor_table(gguf, n_vocab):
    """(name, numpy shape, type); numpy shapes are the reverse of llama.cpp's, and the output
    projection is left out so the model shares it with the token embedding."""
    names = gguf.TENSOR_NAMES
    t = gguf.MODEL_TENSOR
    f16, f32 = np.float16, np.float32
    tensors = [
        (names[t.TOKEN_EMBD], (n_vocab, N_EMBD), f16),
        (names[t.OUTPUT_NORM], (N_EMBD,), f32),
    ]
    for i in range(N_LAYER):
        layer = [
            (t.ATTN_NORM, (N_EMBD,), f32),
            (t.ATTN_Q, (N_EMBD, N_EMBD), f16),
            (t.ATTN_K, (N_EMBD, N_EMBD), f16),
            (t.ATTN_V, (N_EMBD, N_EMBD), f16),
            (t.ATTN_OUT, (N_EMBD, N_EMBD), f16),
            (t.FFN_NORM, (N_EMBD,), f32),
            (t.FFN_GATE, (N_FF, N_EMBD), f16),
            (t.FFN_UP, (N_FF, N_EMBD), f16),
            (t.FFN_DOWN, (N_EMBD, N_FF), f16),
        ]
        tensors += [(names[kind].format(bid=i), shape, dtype) for kind, shape, dtype in layer]
    return [(name + ".weight", shape, dtype) for name, shape, dtype in tensors]


def random_weight(rng, name, shape, dtype):
    if name.endswith("norm.weight"):
        return np.ones(shape, dtype)
    return (rng.standard_normal(shape) * 0.02).astype(dtype)


def write_model(gguf, path, fields, n_vocab):
    rng = np.random.default_rng(SEED)
    with atomic_output(path) as temp:
        writer = gguf.GGUFWriter(temp, gguf.MODEL_ARCH_NAMES[gguf.MODEL_ARCH.LLAMA])
        writer.add_name("tiny-random")
        writer.add_file_type(gguf.LlamaFileType.MOSTLY_F16)
        writer.add_context_length(N_CTX)
        writer.add_embedding_length(N_EMBD)
        writer.add_block_count(N_LAYER)
        writer.add_feed_forward_length(N_FF)
        writer.add_head_count(N_HEAD)
        writer.add_head_count_kv(N_HEAD)
        writer.add_rope_dimension_count(N_EMBD // N_HEAD)
        writer.add_layer_norm_rms_eps(RMS_EPS)
        writer.add_vocab_size(n_vocab)
        for key, value, kind, element in fields:
            writer.add_key_value(key, value, kind, element)
        writer.add_chat_template(CHATML_TEMPLATE)
        for name, shape, dtype in tensor_table(gguf, n_vocab):
            writer.add_tensor(name, random_weight(rng, name, shape, dtype))
        writer.write_header_to_file()
        writer.write_kv_data_to_file()
        writer.write_tensors_to_file()
        writer.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("llama_source", help="llama.cpp source tree")
    parser.add_argument("output", help="GGUF file to write")
    args = parser.parse_args()

    gguf = import_gguf(args.llama_source)
    fields, n_vocab = tokenizer_fields(gguf, os.path.join(args.llama_source, VOCAB_FILE))
    write_model(gguf, args.output, fields, n_vocab)


if __name__ == "__main__":
    main()
