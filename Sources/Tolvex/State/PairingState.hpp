#pragma once

#include <QImage>

#include <string>

namespace tolvex::PairCode {

// Pixels per QR module, and pixels per point of the image: each module is 4 points across.
inline constexpr int pixelsPerModule = 8;
inline constexpr double pixelRatio = 2;

// The QR image of `text` for a phone to scan: error correction level M, the text's UTF-8 bytes in 8-bit mode, each
// module 8 × 8 pixels black on white, no quiet zone (whoever draws it leaves a white margin), device pixel ratio 2.
// A null image when no QR symbol can hold the text (empty, or over the 2,331 bytes of the largest symbol).
QImage image(const std::string& text);

}  // namespace tolvex::PairCode
