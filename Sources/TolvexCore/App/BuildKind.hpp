#pragma once

// Whether this program is a development build or the build shipped to customers. Each program links the answer of
// its flavour (Sources/Flavours), so that one set of libraries makes both programs.
namespace tolvex::BuildKind {

bool customer();
inline bool development() { return !customer(); }

}  // namespace tolvex::BuildKind
