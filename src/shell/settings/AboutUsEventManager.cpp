/*
 * Supplies the about page's texts and handles its buttons. The texts are looked up at
 * construction, the link buttons share one helper that plays the tab sound and opens an address,
 * and the back button returns to the main menu through the page router.
 */
#include "shell/settings/AboutUsEventManager.h"

#include "platform/LinkOpener.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "shell/utilities/Utilities.h"
#include "startup/Config.h"
#include "startup/SharedData.h"
#include "protocol/Service.h"

#include <QCoreApplication>

namespace lumeno {

using Audio = SharedResources::Audio;

namespace {
void open(const QString &url)
{
    Audio::PlayTabButtonSound();
    // With no opener installed, the tap still sounds but no link opens.
    if (platform::LinkOpener *opener = Service<platform::LinkOpener>::get())
        opener->open(url);
}

QString localizedVersion()
{
    if (QCoreApplication::applicationVersion().isEmpty())
        return QString();
    // Digits are translated one by one and other characters kept: "1.20" looks up "1", "2" and "0"
    // and leaves the dot in place.
    QString digits;
    for (const QChar c : QCoreApplication::applicationVersion())
        digits += c.isDigit() ? LocalizationManager::GetLocalizedValue(QString(c)) : QString(c);
    return Utilities::Fulfill(
        LocalizationManager::GetLocalizedValue(QStringLiteral("AppVersion")), { digits });
}
} // namespace

AboutUsEventManager::AboutUsEventManager(QObject *parent)
    : QObject(parent)
    , m_text(LocalizationManager::GetLocalizedValue(LocalizationManager::Keys::textAboutUs))
    , m_version(localizedVersion())
{
}

void AboutUsEventManager::openInstagram()
{
    open(Config::INSTAGRAM_INTENT_URI);
}

void AboutUsEventManager::openTelegram()
{
    open(Config::TELEGRAM_INTENT_URI);
}

void AboutUsEventManager::openWebsite()
{
    // The lower-cased language is appended with no separator, so the configured address must
    // already end where it belongs.
    open(Config::WEBSITE_INTENT_URI + SharedData::UserData::Language.toLower());
}

void AboutUsEventManager::backButton()
{
    Audio::PlayTabButtonSound();
    SharedResources::OnPageSelected(Config::PAGE_MAIN_MENU);
}

} // namespace lumeno
