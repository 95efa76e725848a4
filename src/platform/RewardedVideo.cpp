/*
 * Builds the fixed provider list once and plays the in-house video through the installed player.
 */
#include "platform/RewardedVideo.h"

namespace lumeno::platform {

void InternalVideoProvider::show(Finished done)
{
    // The same condition as in load(), tested again because link or player may have changed since.
    // The callback still runs, so the caller is not left waiting.
    if (m_link.isEmpty() || !m_player) {
        done(Result::Failed);
        return;
    }
    m_player(m_link, std::move(done));
}

InternalVideoProvider &InternalVideoProvider::instance()
{
    static InternalVideoProvider provider;
    return provider;
}

const QList<RewardedVideoProvider *> &RewardedVideoProvider::all()
{
    static UnavailableVideoProvider admob(QStringLiteral("AdMob"));
    static UnavailableVideoProvider tapsell(QStringLiteral("Tapsell"));
    static const QList<RewardedVideoProvider *> providers { &admob, &tapsell,
        &InternalVideoProvider::instance() };
    return providers;
}

// Null for an unknown key; the comparison is case-sensitive.
RewardedVideoProvider *RewardedVideoProvider::byKey(const QString &key)
{
    for (RewardedVideoProvider *p : all())
        if (p->key() == key)
            return p;
    return nullptr;
}

} // namespace lumeno::platform
