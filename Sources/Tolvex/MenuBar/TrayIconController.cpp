#include "MenuBar/TrayIconController.hpp"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include <cstdio>

#include "State/AppState.hpp"

namespace tolvex {

namespace {

// The app's mark until it has a drawn one: a white "T" on a rounded blue square.
QIcon trayIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2f, 0x6f, 0xeb));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(pixmap.rect().adjusted(2, 2, -2, -2), 14, 14);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, "T");
    return QIcon(pixmap);
}

}  // namespace

TrayIconController::TrayIconController(AppState& state)
    : onQuit([] { QCoreApplication::quit(); }),
      state_(state),
      menu_(std::make_unique<QMenu>()),
      tray_(std::make_unique<QSystemTrayIcon>(trayIcon())) {
    tray_->setContextMenu(menu_.get());
    const auto activated = [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger) onActivated();
    };
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, menu_.get(), activated);
    rebuild();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        std::fprintf(stderr, "Tolvex: the desktop has no system tray yet; the icon shows when one appears\n");
    tray_->show();
    QObject::connect(&state_, &AppState::updateChanged, menu_.get(), [this] { showUpdateItem(); });
    QObject::connect(&state_, &AppState::updateCheckChanged, menu_.get(), [this] { showUpdateItem(); });
    QObject::connect(&state_, &AppState::settingsSaveErrorChanged, menu_.get(), [this] { showSaveProblem(true); });
}

void TrayIconController::showSaveProblem(bool announce) {
    const auto& problem = state_.settingsSaveError();
    const QString text = problem ? QString::fromStdString(*problem) : QString();
    saveProblem_->setText(text);
    saveProblem_->setVisible(problem.has_value());
    tray_->setToolTip(problem ? "Tolvex\n" + text : "Tolvex");
    if (announce && problem) tray_->showMessage("Tolvex", text, QSystemTrayIcon::Warning);
}

void TrayIconController::showUpdateItem() {
    const auto item = updateItem(state_);
    update_->setText(QString::fromStdString(item.title));
    update_->setEnabled(item.enabled);
}

TrayIconController::~TrayIconController() = default;

TrayIconController::UpdateItem TrayIconController::updateItem(const AppState& state) {
    const bool checking = state.updateCheck() == AppState::UpdateCheck::checking;
    if (const auto& found = state.update()) {
        return {state.t()("upd.available", {{"version", found->version}}) + "…", !checking};
    }
    return {state.t()("upd.menu"), !checking};
}

void TrayIconController::rebuild() {
    menu_->clear();
    // Disabled: it only tells. Hidden while every save succeeds.
    saveProblem_ = menu_->addAction(QString());
    saveProblem_->setEnabled(false);
    showSaveProblem(false);
    update_ = menu_->addAction(QString());
    QObject::connect(update_, &QAction::triggered, update_, [this] { onCheckForUpdates(); });
    showUpdateItem();
    menu_->addSeparator();
    QAction* quit = menu_->addAction(QString::fromStdString(state_.t()("tray.quit")));
    QObject::connect(quit, &QAction::triggered, quit, [this] { onQuit(); });
}

}  // namespace tolvex
