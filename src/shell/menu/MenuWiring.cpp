#include "shell/menu/MenuWiring.h"

#include "net/APIs.h"
#include "net/CredentialSource.h"
#include "net/DataTransportDriver.h"
#include "protocol/FrameClock.h"
#include "shell/audio/QtCuePlayer.h"
#include "shell/menu/MenuServices.h"
#include "shell/router/SharedResources.h"
#include "startup/SharedData.h"

#include <qcoro/qcorotask.h>

namespace lumeno {

void MenuWiring::install(QObject *owner)
{
    AudioSetup::install(owner);

    MenuServices &s = MenuServices::current();
    s.getActivePlayers = [](QObject *context, MenuServices::ActivePlayersDone done) {
        QCoro::connect(APIs::getActivePlayers(), context, [done = std::move(done)](const APIs::Reply &reply) {
            done(reply && reply->onlinePlayers ? std::optional(*reply->onlinePlayers) : std::nullopt);
        });
    };
    s.getProfileData = [](QObject *context, int userId, MenuServices::ProfileDone done) {
        QCoro::connect(APIs::getProfileData(userId), context,
            [done = std::move(done)](const std::optional<AccountData> &profile) { done(profile); });
    };
    s.loadCredentials = [] { return CredentialSource::Load(); };
    s.disconnectPipeline = [] { DataTransportDriver::Disconnect(); };
    s.setupNetwork = [](const DataClass &handshake) { DataTransportDriver::SetupNetwork(handshake); };

    QString language = qEnvironmentVariable("LUMENO_LANGUAGE").toUpper();
    if (language != QLatin1String("FA") && language != QLatin1String("EN"))
        language.clear();
    if (!language.isEmpty())
        SharedData::UserData::Language = language;
    const QString firstPage = qEnvironmentVariable("LUMENO_FIRST_PAGE");
    if (!firstPage.isEmpty())
        FrameClock::instance().after(0.3, owner, [firstPage, language] {
            if (!language.isEmpty() && SharedData::LoadLocalizedTexts) {
                SharedData::UserData::Language = language;
                SharedData::LoadLocalizedTexts(language);
            }
            SharedResources::OnPageSelected(firstPage);
        });
}

} // namespace lumeno
