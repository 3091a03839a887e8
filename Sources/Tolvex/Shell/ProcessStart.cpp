#include "Shell/ProcessStart.hpp"

#include <signal.h>

#include "App/AppPaths.hpp"
#include "App/BuildKind.hpp"
#include "App/DebugEnvironment.hpp"
#include "Localization/UILanguage.hpp"
#include "Shell/TolvexApplication.hpp"

namespace tolvex::ProcessStart {

void prepare(const std::string& program, ExceptionGuard::Uptime launched) {
    ::signal(SIGPIPE, SIG_IGN);
    DebugEnvironment::clearForCustomers(BuildKind::customer());
    if (DebugEnvironment::value("TOLVEX_CHECK_EXCEPTION") != "noguard") ExceptionGuard::install(program, launched);
    AppPaths::adoptCustomerSettingsOnce(std::nullopt, BuildKind::development());
    UILanguages::applyToSystemAtStart();
    if (const auto forced = DebugEnvironment::value("TOLVEX_UI_LANGUAGE")) UILanguages::applyToSystem(*forced);
}

void configure(TolvexApplication& application) {
    TolvexApplication::setStyle("Fusion");
    TolvexApplication::setQuitOnLastWindowClosed(false);
    if (UILanguages::toolkitLanguage().rightToLeft) TolvexApplication::setLayoutDirection(Qt::RightToLeft);
    application.setApplicationName("Tolvex");
    application.setApplicationVersion(TOLVEX_VERSION);
    application.setDesktopFileName("tolvex");
}

}  // namespace tolvex::ProcessStart
