#pragma once
// Every text the server writes for a player to read, in the two languages of the client:
// reply messages, toasts, lobby names and the activity lines of the friends list. A text is
// chosen by the language of the envelope it answers ("FA" reads Persian, with Persian digits;
// any other code, or none, reads English). The client shows these texts unchanged.

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace lumeno::server {

enum class Text {
    RequestUnreadable,
    UnknownRequest,
    SomethingWentWrong,
    LobbiesOverPipeline,
    VersionNotSupported,
    UnknownGame,
    NoSuchAsset,
    FeatureNotAvailable,
    WrongCredentials,
    SignInWithPassword,
    PasswordRule, // %1: the least number of characters
    AccountAlreadyComplete,
    GamerTagRule, // %1, %2: the least and most characters
    GamerTagTaken,
    PhoneNotValid,
    EmailNotValid,
    TextTooLong, // %1: the most characters
    PictureRule, // %1: the largest size in megabytes
    NoSuchPlayer,
    NotNow,
    NotAllowed,
    NotForCoins,
    AlreadyPremium,
    NotEnoughCoins,
    VideosDoneToday,
    NoVideoNow,
    UnknownVideoProvider,
    NoLotteryRunning,
    NoSuchLottery,
    LotteryNotRunning,
    PrizeNotYours,
    PrizeClaimed,
    PrizeAwaitingContact,
    ContactDetails, // %1: the most characters
    NoLeagueRunning,
    GameNotAvailable,
    NeedCup,
    Muted,
    Warned,
    Removed,
    AccountBanned,
    VideoNotServed,
    SlowDown, // %1 lines per %2 seconds
    NotEnoughCoinsForBomb,
    BombsUsedUp, // %1: the bombs a player has in one match
    LineTaken,
    HintAlreadyUsed,
    NotEnoughCoinsForHint,
    ActivityChatRoom,
    ActivityPlaying, // %1: the game's name
    ActivityInHub, // signed in and using the app, outside the chat room and the matches
    MatchOver, // a player coming back to a match that ended meanwhile
};

class ServerTexts
{
public:
    enum class Language { English, Persian };

    static Language languageOf(QStringView code);
    static bool isPersian(QStringView code) { return languageOf(code) == Language::Persian; }

    // The text in the language of `code`; placeholders %1, %2… take `numbers` in that
    // language's digits.
    static QString text(Text id, QStringView code, std::initializer_list<qint64> numbers = {});
    // A whole number in the digits of `code`'s language.
    static QString number(qint64 n, QStringView code);
    // The name of the game with this key; the key itself for a game the table does not know.
    static QString gameName(QStringView gameKey, QStringView code);
    // "<game name> #<lobby number>".
    static QString lobbyName(QStringView gameKey, int lobbyId, QStringView code);

    // Activities are kept language-free (the chat room's key, or a game key) and put into
    // words for whoever reads them.
    static QString chatRoomActivity();
    static QString activity(QStringView activityKey, QStringView code);

    // At most `max` UTF-16 units of `text`, never half a character: a pair of surrogates the
    // bound would split goes whole.
    static QString clipped(const QString &text, qsizetype max);

    // Every text id, for checks over the whole table.
    static int count();
};

} // namespace lumeno::server
