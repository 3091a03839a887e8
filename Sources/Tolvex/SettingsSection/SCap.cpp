/*
 * Places the caption before a stretch that takes the spare width, so the caption keeps its own
 * size, and fixes the height so that a column cannot stretch it.
 */
#include "SettingsSection/SCap.hpp"

#include <QHBoxLayout>

#include "Kit/A/AContainers.hpp"

namespace tolvex {

namespace {

constexpr int capPadding = 4;

}  // namespace

SCap::SCap(std::string text, QWidget* parent) : QWidget(parent), caption_(new ACap(std::move(text), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(capPadding, 0, capPadding, 0);
    row->setSpacing(0);
    row->addWidget(caption_, 0, Qt::AlignLeading | Qt::AlignVCenter);
    row->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

}  // namespace tolvex
