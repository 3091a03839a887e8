#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QRectF>
#include <QSize>

namespace tolvex::test {

// A surface that paints nothing and counts the images drawn on it: each as it lands, or stretched to another size
// (a scaled drawing, the costly kind). Shapes, lines and text are let go.
class ImageDrawings : public QPaintDevice {
public:
    explicit ImageDrawings(QSize size) : size_(size) {}

    int drawn() const { return engine_.drawn; }
    int stretched() const { return engine_.stretched; }

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            default:
                return QPaintDevice::metric(metric);
        }
    }

private:
    struct Engine : QPaintEngine {
        // Taking transformed images itself, it is handed each stretched drawing rather than the painter's stand-in.
        Engine() : QPaintEngine(PixmapTransform) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        // Images, tiles included, all come here, each tile on its own.
        void drawPixmap(const QRectF& target, const QPixmap&, const QRectF& source) override {
            ++drawn;
            if (target.size() != source.size()) ++stretched;
        }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        Type type() const override { return User; }

        int drawn = 0;
        int stretched = 0;
    };

    QSize size_;
    mutable Engine engine_;
};

}  // namespace tolvex::test
