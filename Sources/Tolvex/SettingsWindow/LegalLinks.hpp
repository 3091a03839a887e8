#pragma once

#include <QWidget>

#include <string>
#include <vector>

namespace tolvex {

class KitContext;

// The two small links to the privacy and the terms pages of our site, in the interface language where the site has
// pages in it; they wrap under each other in a narrow sidebar. A click opens the page outside the app.
class LegalLinks : public QWidget {
    Q_OBJECT

public:
    explicit LegalLinks(KitContext& ui, QWidget* parent = nullptr);

    struct Link {
        std::string key;  // the text key, also the link's name
        std::string address;
    };
    // The links shown, in order; an address that is not a URL is left out.
    static std::vector<Link> links(const KitContext& ui);
};

}  // namespace tolvex
