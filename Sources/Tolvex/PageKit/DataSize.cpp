#include "PageKit/DataSize.hpp"

#include <QLocale>

#include "Localization/UILanguage.hpp"
#include "State/AppState.hpp"

namespace tolvex {

std::string dataSize(const AppState& state, std::int64_t bytes) {
    // Below a kilobyte the count takes the language's plural forms, which the locale's own text lacks.
    if (bytes < 1000) return state.ui().t().plural("size.bytes", bytes);
    const QLocale locale(QString::fromUtf8(tag(state.ui().t().locale()).data()));
    return locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat).toStdString();
}

}  // namespace tolvex
