/*
 * Fills the main menu's link panel and runs the handler of the button that was pressed. A table
 * gives the buttons and their labels, while a hash keyed by the same names holds the handlers, so
 * the look and the behavior meet only through the name. The constructor sets default handlers,
 * Bind replaces them, and pressButton looks them up.
 */
#include "shell/dialogs/DialogMainMenu.h"

#include "platform/LinkOpener.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "startup/Config.h"
#include "startup/SharedData.h"
#include "protocol/Service.h"

#include <QVariantMap>

namespace lumeno {

using L = LocalizationManager;

namespace {
struct MenuButton
{
    const QString *name;
    QLatin1String labelKey;
};

// The order here is the order of the list given to QML. A new button also needs a handler, or
// pressing it merely closes the panel.
const MenuButton kButtons[] = {
    { &Dialogs::DialogMainMenu::BUTTON_LEADERBOARD, L::Keys::LeaderBoard },
    { &Dialogs::DialogMainMenu::BUTTON_SETTING, L::Keys::Setting },
    { &Dialogs::DialogMainMenu::BUTTON_ABOUT_US, L::Keys::AboutUs },
    { &Dialogs::DialogMainMenu::BUTTON_SUPPORT_EMAIL, L::Keys::SupportEmail },
    { &Dialogs::DialogMainMenu::BUTTON_SUPPORT_TELEGRAM, L::Keys::SupportTelegram },
    { &Dialogs::DialogMainMenu::BUTTON_NEWS, L::Keys::News },
};

void openLink(const QString &url)
{
    if (platform::LinkOpener *opener = Service<platform::LinkOpener>::get())
        opener->open(url);
}
} // namespace

Dialogs::DialogMainMenu::DialogMainMenu(QObject *parent)
    : BaseDialog(parent)
{
    // The inner lambda captures the name by value, because the reference parameter is gone by the
    // time a button is pressed.
    auto page = [](const QString &name) { return [name] { SharedResources::OnPageSelected(name); }; };
    m_handlers[BUTTON_LEADERBOARD] = page(Config::PAGE_LEADER_BOARD);
    m_handlers[BUTTON_SETTING] = page(Config::PAGE_SETTINGS);
    m_handlers[BUTTON_ABOUT_US] = page(Config::PAGE_ABOUT_US);
    m_handlers[BUTTON_SUPPORT_EMAIL] = [] { openLink(Config::EMAIL_INTENT_URI); };
    m_handlers[BUTTON_SUPPORT_TELEGRAM] = [] { openLink(Config::TELEGRAM_SUPPORT_INTENT_URI); };
    // The language is read at the press, so a later change is followed; a value of "EN" would add
    // "en" to the link.
    m_handlers[BUTTON_NEWS] = [] { openLink(Config::EULA_LINK + SharedData::UserData::Language.toLower()); };
}

void Dialogs::DialogMainMenu::Show()
{
    m_title = text(L::Keys::Lumeno);
    // Without the clearing, a second Show would list twelve buttons instead of six.
    m_buttons.clear();
    for (const MenuButton &b : kButtons)
        m_buttons.append(QVariantMap {
            { QStringLiteral("name"), *b.name }, { QStringLiteral("label"), text(b.labelKey) } });
    emit textsChanged();
    Open();
}

void Dialogs::DialogMainMenu::Bind(const QString &button, Action action)
{
    m_handlers[button] = std::move(action);
}

void Dialogs::DialogMainMenu::pressButton(const QString &button)
{
    if (!IsShowing())
        return;
    tabCue();
    // A copy is run, so a handler may rebind its own button while it is running. An unknown name
    // yields an empty action.
    const Action run = m_handlers.value(button);
    // Hidden before the handler runs, so a handler that opens this panel again is not undone.
    Hide();
    if (run)
        run();
}

void Dialogs::DialogMainMenu::pressClose()
{
    if (!IsShowing())
        return;
    tabCue();
    Hide();
}

} // namespace lumeno
