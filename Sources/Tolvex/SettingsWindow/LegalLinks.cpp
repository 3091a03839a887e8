/*
 * Turns a fixed list of site pages into a wrapping row of link buttons, with links() choosing the
 * pages and the constructor building one button for each.
 */
#include "SettingsWindow/LegalLinks.hpp"

#include <QUrl>

#include <utility>

#include "App/AppInfo.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Localization/UILanguage.hpp"

namespace tolvex {

std::vector<LegalLinks::Link> LegalLinks::links(const KitContext& ui) {
    const auto language = rawValue(ui.t().locale());
    const auto site = ui.site();
    std::vector<Link> links;
    for (const auto& [key, page] : {std::pair{"about.privacy", "privacy"}, std::pair{"about.terms", "terms"}}) {
        auto address = AppInfo::sitePage(page, language, site);
        // Strict parsing rejects a malformed address instead of repairing it, and an empty one is
        // invalid too, so neither gets a button.
        if (QUrl(QString::fromStdString(address), QUrl::StrictMode).isValid()) links.push_back({key, address});
    }
    return links;
}

LegalLinks::LegalLinks(KitContext& ui, QWidget* parent) : QWidget(parent) {
    auto* flow = new FlowLayout(6, 2, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& link : links(ui)) {
        auto* button = new DSLink({SkinColors::current().subtle}, ui.t()(link.key));
        QFont font = button->font();
        font.setPixelSize(11);
        font.setUnderline(true);
        button->setFont(font);
        button->setObjectName(QString::fromStdString(link.key));
        button->setToolTip(QString::fromStdString(link.address));
        // The address is copied because the list lives only as long as the loop; `ui` is held by
        // reference and must outlive this widget.
        connect(button, &QAbstractButton::clicked, this, [&ui, address = link.address] { ui.openURL(address); });
        flow->addWidget(button);
    }
}

}  // namespace tolvex
