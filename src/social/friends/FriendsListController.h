#pragma once
// The controller of the "friends" page: the player's friends and open friendship requests exactly
// as the server lists them, refreshed every 10 seconds while the page is on screen and again
// after every accept, reject or closing of the player card. A failed fetch is retried every
// second, silently. Everything stops at its next step once another page is current.

#include "FriendsListItem.h"
#include "FriendsRows.h"
#include "match/common/MatchPlayerCard.h"
#include "protocol/records/Friend.h"

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace lumeno {

class FriendsListController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(FriendsRows *rows READ rows CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY listChanged)
    Q_PROPERTY(bool noticeVisible READ noticeVisible NOTIFY listChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY listChanged)
    Q_PROPERTY(MatchPlayerCard *card READ card CONSTANT)

public:
    using ClickActions = FriendsListItem::ClickActions;

    static constexpr double kRefreshSeconds = 10.0;
    static constexpr double kRetrySeconds = 1.0;

    explicit FriendsListController(QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override;

    // The refresh loop: one fetch now, the next pass 10 s later, while the page is "friends".
    void RefreshList();
    // One fetch, retried every second until it succeeds or the page is left; `item` and
    // `actions` only travel along to the retry.
    void RequestFriendsList(int item, ClickActions actions);
    // One list request: on success `_items` takes the reply's friends and `onJobDone` runs,
    // otherwise `onJobFailed`.
    void RefreshData(std::function<void()> onJobDone, std::function<void()> onJobFailed);
    // Rebuilds the list view from `list`.
    void SetDataToController(const QList<Friend> &list);
    // Binds row view `item` (its index): texts, dot, buttons and avatar.
    void HandleOnItemLoadedHandler(int item);
    void AcceptFriend(int friendId, std::function<void()> refreshList);
    void RejectFriend(int friendId, std::function<void()> refreshList);

    // The binding rule of one entry onto a row view that showed `previous` before.
    static FriendsListItem BindRow(const Friend &entry, FriendsListItem previous = {});

    // A tap on row `index`: 1 the row body, 2 Accept, 3 Reject.
    Q_INVOKABLE void tapRow(int index, int action);
    // The row view of `index` came into view (or was re-used for that index).
    Q_INVOKABLE void rowBound(int index) { HandleOnItemLoadedHandler(index); }
    // The player card closes before the page: true when it was showing.
    Q_INVOKABLE bool closeCard() { return m_card.Close(); }

    FriendsRows *rows() { return &m_rows; }
    const QList<Friend> &items() const { return _items; }
    bool loading() const { return m_loading; }
    bool noticeVisible() const { return m_noticeVisible; }
    QString noticeText() const { return m_noticeText; }
    MatchPlayerCard *card() { return &m_card; }

signals:
    void listChanged();

private:
    static bool onPage();
    void answerFriend(bool accept, int friendId, std::function<void()> refreshList);
    void onCardChanged();

    QList<Friend> _items;
    FriendsRows m_rows;
    bool m_loading = true;
    bool m_noticeVisible = false;
    QString m_noticeText;
    MatchPlayerCard m_card;
    // The row whose card is open; its closing fetches the list again.
    int m_cardRow = -1;
    bool m_cardWasVisible = false;
};

} // namespace lumeno
