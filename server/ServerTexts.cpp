#include "ServerTexts.h"

#include "protocol/GameCatalogue.h"
#include "protocol/WireNames.h"

#include <array>

namespace lumeno::server {

namespace {

struct Entry
{
    Text id;
    const char *english;
    const char *persian; // UTF-8
};

// One row per text, in the order of the enumeration.
constexpr std::array kTexts = {
    Entry { Text::RequestUnreadable, "The request could not be read.", "درخواست خوانده نشد." },
    Entry { Text::UnknownRequest, "Unknown request.", "این درخواست شناخته نشد." },
    Entry { Text::SomethingWentWrong, "Something went wrong.", "یه مشکلی پیش اومد." },
    Entry { Text::LobbiesOverPipeline, "Lobbies are joined over a pipeline.",
        "به لابی فقط از راه اتصال بازی میشه رفت." },
    Entry { Text::VersionNotSupported, "This version of the application is no longer supported.",
        "این نسخه از برنامه دیگه پشتیبانی نمیشه." },
    Entry { Text::UnknownGame, "Unknown game.", "این بازی شناخته نشد." },
    Entry { Text::NoSuchAsset, "No such asset.", "همچین فایلی نداریم." },
    Entry { Text::FeatureNotAvailable, "This feature is not available.", "این امکان فعلا در دسترس نیست." },
    Entry { Text::WrongCredentials, "Wrong gamer tag or password.", "نام کاربری یا رمز اشتباهه." },
    Entry { Text::SignInWithPassword, "Please sign in with your password.", "لطفا با رمزت وارد شو." },
    Entry { Text::PasswordRule, "The password must have at least %1 characters with a letter and a digit.",
        "رمز باید دست کم %1 نویسه داشته باشه، با یه حرف و یه رقم." },
    Entry { Text::AccountAlreadyComplete, "This account is already complete.", "این حساب قبلا کامل شده." },
    Entry { Text::GamerTagRule, "The gamer tag must have %1 to %2 English letters, digits or _.",
        "نام کاربری باید %1 تا %2 حرف انگلیسی، رقم یا _ باشه." },
    Entry { Text::GamerTagTaken, "This gamer tag is taken.", "این نام کاربری رو یکی دیگه برداشته." },
    Entry { Text::PhoneNotValid, "The phone number is not valid.", "شماره تلفن درست نیست." },
    Entry { Text::EmailNotValid, "The e-mail address is not valid.", "ایمیل درست نیست." },
    Entry { Text::TextTooLong, "The text is too long (at most %1 characters).",
        "متن خیلی بلنده (حداکثر %1 نویسه)." },
    Entry { Text::PictureRule, "The picture must be a PNG or JPEG file of at most %1 MB.",
        "عکس باید یه فایل PNG یا JPEG با حداکثر %1 مگابایت باشه." },
    Entry { Text::NoSuchPlayer, "No such player.", "همچین بازیکنی نداریم." },
    Entry { Text::NotNow, "This cannot be done now.", "الان نمیشه این کار رو کرد." },
    Entry { Text::NotAllowed, "You are not allowed to do this.", "اجازه ی این کار رو نداری." },
    Entry {
        Text::NotForCoins, "This product cannot be bought with coins.", "این محصول رو نمیشه با سکه خرید." },
    Entry { Text::AlreadyPremium, "You already hold the premium pass.", "اشتراک ویژه رو از قبل داری." },
    Entry { Text::NotEnoughCoins, "You do not have enough coins.", "سکه ی کافی نداری." },
    Entry {
        Text::VideosDoneToday, "You have watched all videos for today.", "همه ی ویدیوهای امروز رو دیدی." },
    Entry { Text::NoVideoNow, "No video is available right now.", "الان ویدیویی نداریم." },
    Entry { Text::UnknownVideoProvider, "Unknown video provider.", "این پخش کننده ی ویدیو شناخته نشد." },
    Entry { Text::NoLotteryRunning, "No lottery is running.", "الان قرعه کشی ای در جریان نیست." },
    Entry { Text::NoSuchLottery, "No such lottery.", "همچین قرعه کشی ای نداریم." },
    Entry { Text::LotteryNotRunning, "This lottery is not running.", "این قرعه کشی در جریان نیست." },
    Entry { Text::PrizeNotYours, "This prize is not yours.", "این جایزه مال تو نیست." },
    Entry { Text::PrizeClaimed, "Claimed", "تحویل شد" },
    Entry { Text::PrizeAwaitingContact, "Waiting for contact details", "منتظر راه تماس برنده" },
    Entry { Text::ContactDetails, "Please enter your contact details (at most %1 characters).",
        "لطفا راه تماست رو بنویس (حداکثر %1 نویسه)." },
    Entry { Text::NoLeagueRunning, "No league is running.", "الان لیگی در جریان نیست." },
    Entry { Text::GameNotAvailable, "This game is not available yet.", "این بازی هنوز در دسترس نیست." },
    Entry { Text::NeedCup, "You need a cup of coffee to play.", "برای بازی کردن یه فنجون قهوه لازم داری." },
    Entry {
        Text::Muted, "You are muted and cannot chat for now.", "فعلا صدات بسته شده و نمی تونی گفتگو کنی." },
    Entry { Text::Warned, "A moderator has warned you.", "یه ناظر بهت اخطار داد." },
    Entry { Text::Removed, "A moderator has removed you.", "یه ناظر بیرونت کرد." },
    Entry { Text::AccountBanned, "This account is banned. If you think this is a mistake, contact support.",
        "این حساب مسدود شده. اگه فکر می‌کنی اشتباهی شده، به "
        "پشتیبانی "
        "پیام "
        "بده." },
    Entry { Text::VideoNotServed, "No coins are due for this video: watch one from the store to earn them.",
        "برای این ویدیو سکه‌ای تعلق نمی‌گیره: برای گرفتن سکه یه ویدیو از "
        "فروشگاه "
        "ببین." },
    Entry { Text::SlowDown, "Slow down: at most %1 messages every %2 seconds.",
        "یواش تر: حداکثر %1 پیام در هر %2 ثانیه." },
    Entry { Text::NotEnoughCoinsForBomb, "Not enough coins for the bomb.", "سکه ت برای بمب کافی نیست." },
    Entry { Text::BombsUsedUp, "You have used all %1 bombs of this match.",
        "همه %1 بمب این بازی رو استفاده کردی." },
    Entry { Text::LineTaken, "This line is already drawn.", "این خط قبلا کشیده شده." },
    Entry { Text::HintAlreadyUsed, "You have already used the hint in this match.",
        "راهنما رو توی این بازی قبلا استفاده کردی." },
    Entry { Text::NotEnoughCoinsForHint, "You do not have enough coins for the hint.",
        "سکه ت برای راهنما کافی نیست." },
    Entry { Text::ActivityChatRoom, "In the chat room", "توی اتاق گفتگو" },
    Entry { Text::ActivityPlaying, "Playing %1", "در حال بازی %1" },
    Entry { Text::ActivityInHub, "Looking around Lumeno", "در حال گشت زدن توی لومنو" },
    Entry { Text::MatchOver, "That match is over; here is a new one.",
        "اون بازی تموم شده؛ این یه بازی تازه ست." },
};

constexpr bool inOrder()
{
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        if (static_cast<std::size_t>(kTexts[i].id) != i)
            return false;
    }
    return true;
}
static_assert(inOrder(), "every text has its row, in the order of the enumeration");
static_assert(static_cast<std::size_t>(Text::MatchOver) + 1 == kTexts.size(), "a row per text");

const char kChatRoomActivity[] = "ChatRoom";

QString localizedDigits(QString text)
{
    for (QChar &c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(char16_t(0x06F0 + (c.unicode() - u'0')));
    }
    return text;
}

} // namespace

ServerTexts::Language ServerTexts::languageOf(QStringView code)
{
    return code.left(2).compare(u"fa", Qt::CaseInsensitive) == 0 ? Language::Persian : Language::English;
}

QString ServerTexts::number(qint64 n, QStringView code)
{
    const QString plain = QString::number(n);
    return isPersian(code) ? localizedDigits(plain) : plain;
}

QString ServerTexts::text(Text id, QStringView code, std::initializer_list<qint64> numbers)
{
    const Entry &e = kTexts[static_cast<std::size_t>(id)];
    QString out = isPersian(code) ? QString::fromUtf8(e.persian) : QString::fromLatin1(e.english);
    for (qint64 n : numbers)
        out = out.arg(number(n, code));
    return out;
}

QString ServerTexts::gameName(QStringView gameKey, QStringView code)
{
    if (const GameInfo *g = GameCatalogue::byKey(gameKey))
        return isPersian(code) ? QString::fromUtf8(g->namePersian) : QString::fromUtf8(g->nameEnglish);
    return gameKey.toString();
}

QString ServerTexts::lobbyName(QStringView gameKey, int lobbyId, QStringView code)
{
    return gameName(gameKey, code) + QStringLiteral(" #") + number(lobbyId, code);
}

QString ServerTexts::clipped(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype n = qMax<qsizetype>(0, max);
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

QString ServerTexts::chatRoomActivity()
{
    return QString::fromLatin1(kChatRoomActivity);
}

QString ServerTexts::activity(QStringView activityKey, QStringView code)
{
    if (activityKey.isEmpty())
        return {};
    if (activityKey == QLatin1StringView(kChatRoomActivity))
        return text(Text::ActivityChatRoom, code);
    return text(Text::ActivityPlaying, code).arg(gameName(activityKey, code));
}

int ServerTexts::count()
{
    return int(kTexts.size());
}

} // namespace lumeno::server
