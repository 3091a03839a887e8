#pragma once

#include <QImage>

#include <string>

namespace tolvex::PairCode {

// The QR image of `text` for a phone to scan, one pixel per module; a null image when none can be made.
// Stand-in until phone pairing arrives: no image is made.
QImage image(const std::string& text);

}  // namespace tolvex::PairCode
