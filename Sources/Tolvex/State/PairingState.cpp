#include "State/PairingState.hpp"

#include <qrencode.h>

#include <memory>

namespace tolvex::PairCode {

namespace {

// What the largest symbol (version 40) holds at level M in 8-bit mode; a longer text is refused before encoding.
constexpr std::size_t largestSymbolBytes = 2331;

}  // namespace

QImage image(const std::string& text) {
    if (text.size() > largestSymbolBytes) return {};
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> symbol(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!symbol) return {};
    const int width = symbol->width;
    QImage modules(width, width, QImage::Format_Grayscale8);
    for (int y = 0; y < width; ++y) {
        uchar* line = modules.scanLine(y);
        // The lowest bit of each module's byte says whether it is dark.
        for (int x = 0; x < width; ++x) line[x] = (symbol->data[y * width + x] & 1) ? 0 : 255;
    }
    // Nearest-neighbour scaling by a whole factor keeps every module a sharp square.
    QImage scaled =
        modules.scaled(width * pixelsPerModule, width * pixelsPerModule, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    scaled.setDevicePixelRatio(pixelRatio);
    return scaled;
}

}  // namespace tolvex::PairCode
