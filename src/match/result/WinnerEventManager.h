/*
 * Declares the list model of the match's players and the page object that owns and fills it. The
 * page hands QML pointers to its model and card and plain values for the outcome, which its
 * constructor sets. Avatars are the part that changes later: a row's picture is announced by the
 * model, the winner's by the page's signal.
 */
#pragma once
// The results page "winners": the match's players with their avatars, and the local player's
// result with the coins, score and tickets of the match settings.

#include <QAbstractListModel>
#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "match/common/MatchPlayerCard.h"
#include "protocol/records/AccountData.h"

namespace lumeno {

// A flat list that grows through append; afterwards setAvatar is the one way to change a row. Both
// send the matching model signals, so rows must not be altered around them.
class WinnerPlayersModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, TagRole, AvatarRole, IdRole, WinnerRole };
    struct Row
    {
        // Index into SharedData::playerIDs, which can be larger than the row number because empty
        // seats are left out.
        int seat = 0;
        int id = 0;
        QString tag;
        // Empty until the fetch delivers a picture.
        QUrl avatar;
        bool winner = false;
    };
    using QAbstractListModel::QAbstractListModel;
    // A list has no children, so a valid parent gives 0, as Qt asks of flat models.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void append(const Row &row);
    void setAvatar(int seat, const QUrl &url);
    const QVector<Row> &rows() const { return m_rows; }

private:
    QVector<Row> m_rows;
};

// Nearly all properties are CONSTANT: QML reads them without listening for changes, so their
// values must be final when the constructor returns. A value that should change later needs a
// notify signal, as winnerAvatar has.
class WinnerEventManager : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(WinnerPlayersModel *players READ players CONSTANT)
    Q_PROPERTY(int playersCount READ playersCount CONSTANT)
    Q_PROPERTY(QString playersText READ playersText CONSTANT)
    Q_PROPERTY(QString resultText READ resultText CONSTANT)
    Q_PROPERTY(QString coinText READ coinText CONSTANT)
    Q_PROPERTY(QString scoreText READ scoreText CONSTANT)
    Q_PROPERTY(QString ticketText READ ticketText CONSTANT)
    Q_PROPERTY(bool coinPlus READ coinPlus CONSTANT)
    Q_PROPERTY(bool scorePlus READ scorePlus CONSTANT)
    Q_PROPERTY(bool won READ won CONSTANT)
    Q_PROPERTY(QUrl winnerAvatar READ winnerAvatar NOTIFY winnerAvatarChanged)
    Q_PROPERTY(MatchPlayerCard *card READ card CONSTANT)
public:
    explicit WinnerEventManager(QObject *parent = nullptr);
    ~WinnerEventManager() override;
    void classBegin() override { }
    void componentComplete() override;

    Q_INVOKABLE void back();
    Q_INVOKABLE void tapPlayer(int row);

    // Points to a member, so it is valid only as long as the page; the same goes for card().
    WinnerPlayersModel *players() { return &m_players; }
    int playersCount() const { return m_playersCount; }
    QString playersText() const { return m_playersText; }
    QString resultText() const { return m_result; }
    QString coinText() const { return m_coins; }
    QString scoreText() const { return m_score; }
    QString ticketText() const { return m_tickets; }
    bool coinPlus() const { return m_coinPlus; }
    bool scorePlus() const { return m_scorePlus; }
    bool won() const { return m_won; }
    QUrl winnerAvatar() const { return m_winnerAvatar; }
    MatchPlayerCard *card() { return &m_card; }
    const QList<AccountData> &playersList() const { return m_playersList; }

signals:
    void winnerAvatarChanged();

private:
    WinnerPlayersModel m_players;
    MatchPlayerCard m_card;
    // Filled in step with the model, so entry i here and row i there are the same player.
    QList<AccountData> m_playersList;
    // Counts occupied seats, not the length of the id list, and so equals the number of rows.
    int m_playersCount = 0;
    QString m_playersText;
    QString m_result;
    QString m_coins;
    QString m_score;
    QString m_tickets;
    // The two flags are set with the amounts; these defaults remain when there is no player list.
    bool m_coinPlus = true;
    bool m_scorePlus = true;
    bool m_won = false;
    QUrl m_winnerAvatar;
};

} // namespace lumeno
