#pragma once

#include <QFont>

// The kit's one font: Inter, DejaVu Sans where Inter is missing, DejaVu Sans Mono for the monospaced design.
namespace tolvex::kit {

enum class FontWeight { regular, medium, semibold, bold };
enum class FontDesign { standard, monospaced };

// A size in points is one device-independent pixel; it rounds to whole pixels.
QFont font(double points, FontWeight weight = FontWeight::regular, FontDesign design = FontDesign::standard);

}  // namespace tolvex::kit
