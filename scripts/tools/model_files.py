"""Pieces shared by the scripts that write model files for the tests."""

import contextlib
import os
import struct
import sys
import tempfile

import numpy as np

GGML_MAGIC = 0x67676D6C  # "ggml" in the legacy (pre-GGUF) format
GGML_TYPES = {np.dtype(np.float32): 0, np.dtype(np.float16): 1}


def fail(message):
    """Stops the script with a message on stderr and exit status 1."""
    sys.exit(f"{os.path.basename(sys.argv[0])}: error: {message}")


@contextlib.contextmanager
def atomic_output(path):
    """Yields a temporary path next to `path` and moves it over `path` only when the block succeeds,
    so a reader never sees a half-written model."""
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    fd, temp = tempfile.mkstemp(prefix=".partial-", dir=folder)
    os.close(fd)
    try:
        yield temp
        with open(temp, "rb") as written:
            os.fsync(written.fileno())
        os.chmod(temp, 0o644)
        os.replace(temp, path)
    finally:
        if os.path.exists(temp):
            os.unlink(temp)


def write_i32(out, *values):
    out.write(struct.pack(f"<{len(values)}i", *values))


def write_string(out, text):
    """A 32-bit length followed by the bytes."""
    data = text.encode()
    write_i32(out, len(data))
    out.write(data)


def write_tensor(out, name, data, dims=None):
    """One tensor record of the legacy ggml format: number of dims, name length, type, the dims
    (innermost first, so the reverse of numpy's shape unless given), the name, then the data."""
    data = np.ascontiguousarray(data)
    if data.dtype not in GGML_TYPES:
        raise ValueError(f"tensor {name} has unsupported type {data.dtype}")
    dims = list(reversed(data.shape)) if dims is None else list(dims)
    if int(np.prod(dims)) != data.size:
        raise ValueError(f"tensor {name}: dims {dims} do not match {data.size} elements")
    encoded = name.encode()
    write_i32(out, len(dims), len(encoded), GGML_TYPES[data.dtype])
    write_i32(out, *dims)
    out.write(encoded)
    out.write(data.astype(data.dtype.newbyteorder("<"), copy=False).tobytes())
