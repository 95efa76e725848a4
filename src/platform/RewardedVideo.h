#pragma once
// Rewarded-video providers: the store tries them in order until one has a video. The two ad
// networks of the phone builds ("AdMob", "Tapsell") have no SDK on this platform and fail at
// load at once, so the waterfall moves on; "Internal" plays the server's in-house video through
// whatever player the page installs (QtMultimedia's VideoOutput in the store).

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace lumeno::platform {

class RewardedVideoProvider
{
public:
    enum class Result { Completed, Closed, Failed };
    using Loaded = std::function<void(bool)>;
    using Finished = std::function<void(Result)>;

    virtual ~RewardedVideoProvider() = default;
    virtual QString key() const = 0;
    virtual void load(Loaded done) = 0;
    virtual void show(Finished done) = 0;

    // The providers in waterfall order: "AdMob", "Tapsell", "Internal".
    static const QList<RewardedVideoProvider *> &all();
    static RewardedVideoProvider *byKey(const QString &key);
};

// A network whose SDK this platform lacks.
class UnavailableVideoProvider : public RewardedVideoProvider
{
public:
    explicit UnavailableVideoProvider(QString key)
        : m_key(std::move(key))
    {
    }
    QString key() const override { return m_key; }
    void load(Loaded done) override { done(false); }
    void show(Finished done) override { done(Result::Failed); }

private:
    QString m_key;
};

// The server's in-house video: available once a link is set and a player is installed.
class InternalVideoProvider : public RewardedVideoProvider
{
public:
    using Player = std::function<void(const QString &url, Finished done)>;

    QString key() const override { return QStringLiteral("Internal"); }
    void load(Loaded done) override { done(!m_link.isEmpty() && static_cast<bool>(m_player)); }
    void show(Finished done) override;

    void setLink(const QString &link) { m_link = link; }
    void setPlayer(Player player) { m_player = std::move(player); }
    static InternalVideoProvider &instance();

private:
    QString m_link;
    Player m_player;
};

} // namespace lumeno::platform
