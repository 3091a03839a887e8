/*
 * Makes a small ONNX graph with Python, runs it through ONNX Runtime's C++ API and compares the
 * result with values worked out by hand. The Python script runs in a child process and hands over
 * nothing but the model file in a temporary directory, so the child must have ended successfully
 * before the session opens that file. The input names, shapes and constant in the script have to
 * match the arrays in the test.
 */
#include <gtest/gtest.h>

#include <onnxruntime_cxx_api.h>

#include <array>

#include "support/ChildProcess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

// Debian's Python, which sees python3-onnx (the one first on PATH may not).
constexpr const char* systemPython = "/usr/bin/python3";

// y = (a + b) x w, with a and b inputs of shape [2, 3] and w a constant of shape [3, 2].
constexpr const char* makeGraph = R"(
import sys
import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

w = numpy_helper.from_array(np.array([[1, 2], [3, 4], [5, 6]], dtype=np.float32), "w")
graph = helper.make_graph(
    [helper.make_node("Add", ["a", "b"], ["sum"]), helper.make_node("MatMul", ["sum", "w"], ["y"])],
    "add_matmul",
    [helper.make_tensor_value_info(name, TensorProto.FLOAT, [2, 3]) for name in ("a", "b")],
    [helper.make_tensor_value_info("y", TensorProto.FLOAT, [2, 2])],
    [w])
model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
model.ir_version = 8
onnx.checker.check_model(model)
onnx.save(model, sys.argv[1])
)";

TEST(OnnxRuntimeTests, RunsAGraphMadeWithPythonOnnx) {
    TempDir dir;
    const auto modelFile = dir / "add_matmul.onnx";
    ChildProcess python(systemPython, {"-c", makeGraph, modelFile.string()},
                        {.environment = {}, .output = dir / "python.log"});
    // Waiting also makes sure the file is completely written; an exit code of 0 means that the
    // checker accepted the model and the save succeeded.
    ASSERT_EQ(python.wait(), 0) << "making the graph failed, see " << dir / "python.log";

    // The environment has to outlive the session, which the order of declaration guarantees.
    Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "tolvex-test");
    Ort::SessionOptions options;
    options.SetIntraOpNumThreads(1);
    Ort::Session session(env, modelFile.c_str(), options);

    std::array<float, 6> a{1, 2, 3, 4, 5, 6};
    // The signs differ by row so that the Add shows in the result: without it, a times w would
    // give [[22, 28], [49, 64]].
    std::array<float, 6> b{1, 1, 1, -1, -1, -1};
    const std::array<std::int64_t, 2> shape{2, 3};
    const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    // The tensors use the arrays' memory without copying it, so a and b must stay alive and
    // unmoved until Run has returned.
    std::array<Ort::Value, 2> inputs{
        Ort::Value::CreateTensor<float>(memory, a.data(), a.size(), shape.data(), shape.size()),
        Ort::Value::CreateTensor<float>(memory, b.data(), b.size(), shape.data(), shape.size())};
    // Names and values pair up by position: inputs[0] feeds "a" and inputs[1] feeds "b".
    const std::array<const char*, 2> inputNames{"a", "b"};
    const std::array<const char*, 1> outputNames{"y"};

    auto outputs = session.Run(Ort::RunOptions{nullptr}, inputNames.data(), inputs.data(), inputs.size(),
                               outputNames.data(), outputNames.size());

    ASSERT_EQ(outputs.size(), 1u);
    const auto info = outputs[0].GetTensorTypeAndShapeInfo();
    ASSERT_EQ(info.GetShape(), (std::vector<std::int64_t>{2, 2}));
    // The pointer refers to memory owned by outputs[0], and the shape check above is what allows
    // four floats to be read. They lie row by row: y[1] is row 0, column 1, or 2×2 + 3×4 + 4×6 =
    // 40.
    const float* y = outputs[0].GetTensorData<float>();
    // (a + b) = [[2, 3, 4], [3, 4, 5]]; times w = [[31, 40], [40, 52]]
    EXPECT_EQ(std::vector<float>(y, y + 4), (std::vector<float>{31, 40, 40, 52}));
}

}  // namespace
}  // namespace tolvex::test
