#include "PageKit/DataSize.hpp"

#include <QLocale>

#include "Kit/Base/KitContext.hpp"
#include "Localization/UILanguage.hpp"

namespace tolvex {

std::string dataSize(const KitContext& ui, std::int64_t bytes) {
    // Below a kilobyte the count takes the language's plural forms, which the locale's own text lacks.
    if (bytes < 1000) return ui.t().plural("size.bytes", bytes);
    const QLocale locale(QString::fromUtf8(tag(ui.t().locale()).data()));
    return locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat).toStdString();
}

}  // namespace tolvex
