/*
 * Installs the cue players, then applies the two environment overrides, the language at once and
 * the first page 0.3 seconds later on the frame clock.
 */
#include "shell/menu/MenuWiring.h"

#include "protocol/FrameClock.h"
#include "shell/audio/QtCuePlayer.h"
#include "shell/router/SharedResources.h"
#include "startup/SharedData.h"

namespace lumeno {

void MenuWiring::install(QObject *owner)
{
    AudioSetup::install(owner);

    QString language = qEnvironmentVariable("LUMENO_LANGUAGE").toUpper();
    // Only FA and EN count after upper-casing: "fa" becomes "FA", while "de" is cleared and
    // changes nothing.
    if (language != QLatin1String("FA") && language != QLatin1String("EN"))
        language.clear();
    if (!language.isEmpty())
        SharedData::UserData::Language = language;
    const QString firstPage = qEnvironmentVariable("LUMENO_FIRST_PAGE");
    if (!firstPage.isEmpty())
        FrameClock::instance().after(0.3, owner, [firstPage, language] {
            if (!language.isEmpty()) {
                // Set again in case another language was stored during the delay; the texts are
                // loaded before the page is selected, so it opens with them.
                SharedData::UserData::Language = language;
                SharedData::LoadLocalizedTexts(language);
            }
            SharedResources::OnPageSelected(firstPage);
        });
}

} // namespace lumeno
