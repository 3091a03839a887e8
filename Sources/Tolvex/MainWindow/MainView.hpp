#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "State/SettingsSection.hpp"
#include "State/SettingsTab.hpp"
#include "State/WorkspacePage.hpp"
#include "Storage/HistoryStore.hpp"

namespace tolvex {

class CorrectDesk;
class DictationWatch;
class HistoryPalette;
class InterfaceState;
class ModelsState;
class RecordsState;
class ServiceLinks;
class SettingsPage;
class SettingsState;
class TranslateDesk;
class TrustWatch;
class WorkspaceRoute;
class WorkspaceSidebar;

// The main window's root view: the sidebar (hidden while a settings section is open), the work area showing the
// route's page or the settings section, and the history palette over everything. The work area reports its width to
// the route, which decides the narrow layout.
//
// The view keeps the translate and correct pages' states (TranslateDesk, CorrectDesk) and the trust watch for as
// long as the window lives, so its pages come and go with the route; it hands the desks the entries the route opens
// and the texts dictated into the window. The pages themselves take roles of the state the view does not use, so the
// window's wiring hands the view what builds them.
class MainView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize minimumViewSize{900, 600};

    struct Opening {
        std::string initialText{};
        std::optional<std::string> targetOverride{};
        std::string initialGrammar{};
    };

    // What builds the work area's content: the view of a task page, given this view for its desks, trust watch,
    // dictation watch and work area; and the settings page at a section, in the work area.
    struct PageBuilders {
        std::function<QWidget*(MainView& view, WorkspacePage page)> taskPage;
        std::function<SettingsPage*(SettingsSection section, QWidget* parent)> settingsPage;
    };

    // `requestTrust` asks the desktop for access to other applications (the banners' grant button).
    MainView(
        const InterfaceState& ui, SettingsState& settings, const ModelsState& models, RecordsState& records,
        WorkspaceRoute& workspace, const ServiceLinks& links, PageBuilders pages,
        std::function<void(SettingsTab tab)> openSettings, Opening opening, std::function<void()> requestTrust = [] {},
        QWidget* parent = nullptr);
    ~MainView() override;

    QWidget* workArea() const { return workArea_; }
    // The page or settings section the work area shows.
    QWidget* content() const { return content_; }
    WorkspaceSidebar* sidebar() const { return sidebar_; }
    HistoryPalette* palette() const { return palette_; }
    TranslateDesk& translateDesk() const { return *desk_; }
    CorrectDesk& correctDesk() const { return *correct_; }
    TrustWatch& trustWatch() const { return *trust_; }
    // The watch of the linked dictation service; none while there is none.
    DictationWatch* dictationWatch() const { return dictation_.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void watchDictation();
    void open(const std::optional<HistoryEntry>& entry);
    void insertDictated(const std::string& text);
    void acceptFirstWhenChecked();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const RecordsState& records_;
    WorkspaceRoute& workspace_;
    const ServiceLinks& links_;
    PageBuilders pages_;
    std::function<void(SettingsTab tab)> openSettings_;
    Opening opening_;
    std::unique_ptr<TranslateDesk> desk_;
    std::unique_ptr<CorrectDesk> correct_;
    std::unique_ptr<TrustWatch> trust_;
    std::unique_ptr<DictationWatch> dictation_;
    QWidget* background_;
    WorkspaceSidebar* sidebar_;
    QWidget* workArea_;
    QWidget* content_ = nullptr;
    HistoryPalette* palette_ = nullptr;
    // What the content was built for: the settings, else the page.
    using Shown = std::pair<bool, WorkspacePage>;
    std::optional<Shown> shownFor_;
    int panelsAsked_ = 0;  // the route's settings requests whose panel the settings page has applied
    bool measured_ = false;
    bool appeared_ = false;
};

}  // namespace tolvex
