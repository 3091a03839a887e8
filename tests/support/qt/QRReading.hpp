#pragma once

#include <QImage>
#include <QPainter>

#include <optional>
#include <string>

#include "support/ChildProcess.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

// What a real QR reader (zbarimg) makes of `image` put on a white border `border` pixels wide, the image taken pixel
// for pixel whatever its device pixel ratio; none when it finds no code.
inline std::optional<std::string> readQRCode(QImage image, int border = 40) {
    image.setDevicePixelRatio(1);
    QImage framed(image.width() + 2 * border, image.height() + 2 * border, QImage::Format_RGB32);
    framed.fill(Qt::white);
    {
        QPainter painter(&framed);
        painter.drawImage(border, border, image);
    }
    TempDir folder;
    const auto picture = folder / "code.png";
    const auto output = folder / "read.txt";
    if (!framed.save(QString::fromStdString(picture.string()), "PNG")) return std::nullopt;
    // --nodbus: the reader would otherwise send each code over D-Bus, and print its error among the text when the
    // bus cannot be reached.
    ChildProcess reader("zbarimg", {"--raw", "-q", "--nodbus", picture.string()}, {.output = output});
    if (reader.wait() != 0) return std::nullopt;
    std::string read = readFile(output);
    // --raw ends the text with a line break of its own.
    if (!read.empty() && read.back() == '\n') read.pop_back();
    return read;
}

}  // namespace tolvex::test
