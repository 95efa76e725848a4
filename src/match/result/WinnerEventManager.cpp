/*
 * Fills the match result page from SharedData as it is constructed: one model row per occupied
 * seat, the win or loss text, and the coin, score and ticket amounts. Avatars come in later
 * through callbacks, which store the picture under a key made from the seat and set it on that
 * seat's row, and on the winner's picture when the ids match. Empty seats get no row, so row
 * numbers and seat numbers can differ: taps go by row, avatar updates by seat.
 */
#include "WinnerEventManager.h"

#include "match/common/AvatarImages.h"
#include "match/common/MatchServices.h"
#include "match/common/WinnerAvatar.h"
#include "protocol/Codes.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/Utilities.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QPointer>
#include <QQmlEngine>

namespace lumeno {

using Audio = SharedResources::Audio;

QVariant WinnerPlayersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows[index.row()];
    switch (role) {
    case NameRole:
        return QString::number(r.seat);
    case TagRole:
        return r.tag;
    case AvatarRole:
        return r.avatar;
    case IdRole:
        return r.id;
    case WinnerRole:
        return r.winner;
    }
    return {};
}

QHash<int, QByteArray> WinnerPlayersModel::roleNames() const
{
    return { { NameRole, "seatName" }, { TagRole, "tag" }, { AvatarRole, "avatar" }, { IdRole, "playerId" },
        { WinnerRole, "winner" } };
}

void WinnerPlayersModel::append(const Row &row)
{
    // The range is announced before the append, so the current size is the new row's index: with
    // two rows present, first and last are both 2.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    endInsertRows();
}

// Searches by seat because a row number can be lower: when only seats 0 and 2 are taken, seat 2 is
// row 1.
void WinnerPlayersModel::setAvatar(int seat, const QUrl &url)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].seat == seat) {
            m_rows[i].avatar = url;
            emit dataChanged(index(i), index(i), { AvatarRole });
        }
    }
}

WinnerEventManager::WinnerEventManager(QObject *parent)
    : QObject(parent)
{
    m_playersText = LocalizationManager::GetLocalizedValue(QStringLiteral("Players"));
    Audio::PlayWinnerSound();
    // Without a player list the constructor ends here, so the result text and amounts keep their
    // initial values and no account refresh is requested.
    if (!SharedData::playerIDs)
        return;
    const QList<int> &ids = *SharedData::playerIDs;
    const int winnerSeat = SharedData::Winner;
    // A winner seat outside the list gives NO_PLAYER; the loop skips that id, so no fetched avatar
    // is then taken for the winner's.
    const int winnerId = winnerSeat >= 0 && winnerSeat < ids.size() ? ids[winnerSeat] : Codes::NO_PLAYER;
    for (int k = 0; k < ids.size(); ++k) {
        if (ids[k] == Codes::NO_PLAYER)
            continue;
        ++m_playersCount;
        AccountData a;
        a.id = ids[k];
        a.gamerTag = SharedData::gamerTags && k < SharedData::gamerTags->size() ? SharedData::gamerTags->at(k)
                                                                                : QString();
        m_playersList.append(a);
        // The row goes in before the fetch starts, so setAvatar finds it whenever the picture
        // arrives.
        m_players.append({ k, a.id, Utilities::SummarizeTheText(a.gamerTag, 8), QUrl(), k == winnerSeat });
        // The page may be destroyed before the fetch ends; the guarded pointer then reads null and
        // the callback does nothing.
        QPointer<WinnerEventManager> self(this);
        const int playerId = a.id;
        WinnerAvatar::fetch(this, playerId, [self, k, playerId, winnerId](const QByteArray &bytes) {
            if (!self)
                return;
            const QUrl url = AvatarImages::put(QStringLiteral("winners-%1").arg(k), bytes);
            self->m_players.setAvatar(k, url);
            if (playerId == winnerId) {
                self->m_winnerAvatar = url;
                emit self->winnerAvatarChanged();
            }
        });
    }
    m_won = SharedData::Winner == SharedData::position;
    if (m_won) {
        m_result = LocalizationManager::GetLocalizedValue(QStringLiteral("YouWon"));
        m_coinPlus = true;
        m_scorePlus = true;
        m_coins = LocalizationManager::GetLocalizedNumber(SharedData::WinnerCoins);
        m_score = LocalizationManager::GetLocalizedNumber(SharedData::WinnerScore);
        m_tickets = LocalizationManager::GetLocalizedNumber(SharedData::WinnerTickets);
    } else {
        m_result = LocalizationManager::GetLocalizedValue(QStringLiteral("TryHarderNextTime"));
        m_coinPlus = false;
        m_scorePlus = true;
        // A loser sees the entry coins with the plus flag off, while the loser's score still
        // counts as a gain.
        m_coins = LocalizationManager::GetLocalizedNumber(SharedData::EntryCoins);
        m_score = LocalizationManager::GetLocalizedNumber(SharedData::LoserScore);
        m_tickets = LocalizationManager::GetLocalizedNumber(0);
    }
    if (MatchServices *match = Service<MatchServices>::get())
        match->refreshAccount();
}

WinnerEventManager::~WinnerEventManager() = default;

void WinnerEventManager::componentComplete()
{
    // The QML engine is not yet known in the constructor, so the avatar images are installed once
    // the component is complete.
    AvatarImages::install(qmlEngine(this));
}

void WinnerEventManager::back()
{
    Audio::PlayTabButtonSound();
    Audio::stopWinnerSound();
    if (MatchServices *match = Service<MatchServices>::get())
        match->disconnect();
    SharedResources::OnPageSelected(Config::PAGE_MAIN_MENU);
}

void WinnerEventManager::tapPlayer(int row)
{
    if (row < 0 || row >= m_players.rows().size())
        return;
    Audio::PlayTabButtonSound();
    m_card.Show(m_players.rows()[row].id);
}

} // namespace lumeno
