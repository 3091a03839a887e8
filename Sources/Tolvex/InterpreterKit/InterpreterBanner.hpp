#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace tolvex {

class InterpreterObserved;
class KitContext;
class ModelsState;

// The notice over the own window's footer: the service's message, or the word that the computer's sound is silent,
// in the warning colour (the danger text's while the run failed), with the button that helps.
class InterpreterBanner : public QWidget {
    Q_OBJECT

public:
    // The button beside the text. `openPrivacy` has no counterpart on this desktop: nothing lists who may capture
    // sound, so no button shows for it. `retryDownload` takes the place of the models' button when the download of
    // the model a start waits for failed.
    enum class Button { none, openModels, openPrivacy, retryDownload };
    struct Content {
        std::string text;
        Button button = Button::none;
        bool danger = false;
        bool operator==(const Content&) const = default;
    };

    // What the banner shows now; none when there is nothing to say.
    static std::optional<Content> content(const KitContext& ui, const ModelsState& models,
                                          const InterpreterObserved& observed);

    InterpreterBanner(const KitContext& ui, const Content& content, std::function<void()> openModels,
                      std::function<void()> retryDownload = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool danger_;
};

}  // namespace tolvex
