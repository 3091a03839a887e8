/*
 * Hands KeysText a sentence, its keys and a link that opens a demo's page on the context's site.
 */
#include "Kit/A/HowItLooks.hpp"

#include <QUrl>

#include "Kit/Base/KitContext.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Metrics.hpp"

namespace tolvex {

// The link's action copies demo but refers to the context, which must outlive this widget.
HowItLooks::HowItLooks(KitContext& context, std::string sentence, std::vector<std::string> keys, std::string demo,
                       QWidget* parent)
    : KeysText(
          std::move(sentence), std::move(keys), kit::metrics::howItLooksSize, A::markText, context.t()("ws.howItLooks"),
          [&context, demo] { open(context, demo); }, parent) {}

void HowItLooks::open(KitContext& context, const std::string& demo) {
    const std::string address = context.site() + "/#task-" + demo;
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // A relative address also parses as valid, so scheme and host are checked too.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return;
    context.openURL(address);
}

}  // namespace tolvex
