#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

namespace tolvex {

// The strip of bars in a session's player card: how much of the recording has played, and a click to move there.
// The bar heights come from a hash of the seed (the recording's file name), not from the sound, so one recording
// always shows the same pattern and nothing has to be decoded to draw it.
class Waveform : public QWidget {
public:
    explicit Waveform(QWidget* parent = nullptr);

    void setSeed(std::string seed);
    void setProgress(double progress);
    // Receives the clicked fraction of the width, 0…1.
    std::function<void(double)> seek;

    // Bars for a width: one per 6 pt, at least 10.
    static int barCount(double width);
    // Bar i's height as a fraction of the strip's: 0.25…0.99, from 64-bit FNV-1a of the seed and i's digits.
    static double height(const std::string& seed, int bar);
    // Whether bar i of n shows as played.
    static bool marked(double progress, int bar, int count) { return progress > static_cast<double>(bar) / count; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::string seed_;
    double progress_ = 0;
};

}  // namespace tolvex
