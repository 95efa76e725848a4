#pragma once
// The controller of the "leaderboard" page's two tabs: both rankings fetched once when the page
// opens, each tab built from its reply (the top ten, then the player's own standing after a
// separator), every row bound by its index, and a tap on a player opening the player card.

#include "LeaderboardRows.h"
#include "match/common/MatchPlayerCard.h"
#include "protocol/DataClass.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumeno {

class LeaderboardListController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(LeaderboardRows *daily READ daily CONSTANT)
    Q_PROPERTY(LeaderboardRows *weekly READ weekly CONSTANT)
    Q_PROPERTY(bool dailyLoading READ dailyLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool weeklyLoading READ weeklyLoading NOTIFY loadingChanged)
    Q_PROPERTY(MatchPlayerCard *card READ card CONSTANT)

public:
    enum class Tab { Daily, Weekly };
    Q_ENUM(Tab)

    static constexpr int kTopCount = 10;

    explicit LeaderboardListController(QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override;

    void RequestDailyLeaderBoard();
    void RequestWeeklyLeaderBoard();
    // Builds a tab from a reply (none when the exchange failed).
    void SetDailyDataToController(const std::optional<DataClass> &receivedData);
    void SetWeeklyDataToController(const std::optional<DataClass> &receivedData);
    // The binding of row `index` of a tab.
    LeaderBoardListItem HandleOnItemLoadedHandlerDaily(int index) const;
    LeaderBoardListItem HandleOnItemLoadedHandlerWeekly(int index) const;

    // A tap on row `index` of a tab ("daily" or "weekly").
    Q_INVOKABLE void tapRow(const QString &tab, int index);
    // The player card closes before the page: true when it was showing.
    Q_INVOKABLE bool closeCard() { return m_card.Close(); }

    // The rows of a tab from the server's `topPlayers`: the first ten, then, when there are
    // more, a separator (id -1) unless the twelfth entry is rank 11, and the rest.
    static QList<AccountData> BuildRows(const QList<AccountData> &topPlayers);
    // The binding rule of row `index` of `rows` for the signed-in player `ownId`.
    static LeaderBoardListItem BindRow(const QList<AccountData> &rows, int index, int ownId);

    LeaderboardRows *daily() { return &m_daily; }
    LeaderboardRows *weekly() { return &m_weekly; }
    bool dailyLoading() const { return m_dailyLoading; }
    bool weeklyLoading() const { return m_weeklyLoading; }
    MatchPlayerCard *card() { return &m_card; }

signals:
    void loadingChanged();

private:
    void request(Tab tab);
    void build(Tab tab, const std::optional<DataClass> &reply);
    LeaderboardRows &rows(Tab tab) { return tab == Tab::Daily ? m_daily : m_weekly; }
    const LeaderboardRows &rows(Tab tab) const { return tab == Tab::Daily ? m_daily : m_weekly; }

    LeaderboardRows m_daily;
    LeaderboardRows m_weekly;
    bool m_dailyLoading = true;
    bool m_weeklyLoading = true;
    MatchPlayerCard m_card;
};

} // namespace lumeno
