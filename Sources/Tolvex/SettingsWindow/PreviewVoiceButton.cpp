#include "SettingsWindow/PreviewVoiceButton.hpp"

#include <QPointer>
#include <QVBoxLayout>

#include <utility>

#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "State/ServiceLinks.hpp"

namespace tolvex {

PreviewVoiceButton::PreviewVoiceButton(const KitContext& ui, const ModelsState& models, SettingsState& settings,
                                       const ServiceLinks& links, std::string voice, std::string lang,
                                       std::optional<SpeechSource> source, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      models_(models),
      settings_(settings),
      links_(links),
      voice_(std::move(voice)),
      lang_(std::move(lang)),
      source_(source),
      button_(uiAnchor(
          new DSButton({DSVariant::secondary, DSSize::sm, false}, ui.t()("interp.voicePreview"), "speaker.wave.2"),
          "interp.voicePreview")) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
    connect(button_, &QAbstractButton::clicked, this, &PreviewVoiceButton::preview);
    // The sample speaks through the service in place: another service takes another sample.
    links_.interpreter.onChange(this, [this] {
        actions_.reset();
        setPreviewing(false);
    });
}

PreviewVoiceButton::~PreviewVoiceButton() = default;

void PreviewVoiceButton::setSample(std::string voice, std::string lang, std::optional<SpeechSource> source) {
    voice_ = std::move(voice);
    lang_ = std::move(lang);
    source_ = source;
}

void PreviewVoiceButton::preview() {
    if (previewing_) return;
    setPreviewing(true);
    InterpreterService* service = links_.interpreter();
    if (service == nullptr) {
        setPreviewing(false);
        return;
    }
    if (!actions_)
        actions_ = std::make_unique<InterpreterActions>(settings_, models_, *service, *service, service->speech());
    actions_->previewVoice(voice_, lang_, source_, [self = QPointer(this)] {
        if (self) self->setPreviewing(false);
    });
}

void PreviewVoiceButton::setPreviewing(bool previewing) {
    previewing_ = previewing;
    button_->setEnabled(!previewing);
    button_->setLabel(ui_.t()("interp.voicePreview"), previewing ? "speaker.wave.3.fill" : "speaker.wave.2");
}

}  // namespace tolvex
