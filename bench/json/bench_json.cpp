// Speed of the wire JSON codec on the documents the client meets most: the entrance reply, the
// match settings of a full lobby, a leaderboard, the store catalogue and a Dots and Boxes line.
//
// Per document, decoding: the typed reader (JsonHelper::GetObject), QJsonDocument parsed and
// mapped by hand into the same records, nlohmann/json parsed and mapped by hand, and a raw
// simdjson On-Demand walk that reads every key and value but builds nothing (the floor).
// Encoding: the typed writer (JsonHelper::GetUtf8) against QJsonDocument::toJson(Compact) and
// nlohmann dump() of the same document, each built once outside the timed loop.
//
// Before timing, every hand mapping is checked to give the same record as the typed reader
// (same encoding, and a few fields compared one by one). After the Google Benchmark output a
// summary prints the ratios per document.

#include "../common/Metrics.h"
#include "protocol/DataClass.h"
#include "protocol/JsonHelper.h"
#include "protocol/ProtocolRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace lumeno;

namespace {

// Documents ------------------------------------------------------------------------------------

const QStringList kPersianNames = {
    QStringLiteral("علی"),
    QStringLiteral("مریم"),
    QStringLiteral("رضا"),
    QStringLiteral("زهرا"),
    QStringLiteral("حسین"),
    QStringLiteral("فاطمه"),
    QStringLiteral("محمدرضا"),
    QStringLiteral("سارا"),
    QStringLiteral("امیرحسین"),
    QStringLiteral("نگار"),
    QStringLiteral("پرستو"),
    QStringLiteral("کیان"),
    QStringLiteral("شیرین"),
    QStringLiteral("بهرام"),
    QStringLiteral("مهسا"),
    QStringLiteral("آرش"),
};

// gamerTag() appends the index to these, so eight entries are enough for any number of distinct
// tags.
const QStringList kLatinTags = {
    QStringLiteral("DarkKnight"),
    QStringLiteral("pixel_queen"),
    QStringLiteral("Rostam99"),
    QStringLiteral("NightOwl"),
    QStringLiteral("sina.k"),
    QStringLiteral("LuckyDots"),
    QStringLiteral("Mahan_Pro"),
    QStringLiteral("quizMaster"),
};

// Holds UTF-8 literals as plain pointers; makeMatchSettings converts them to QString when it fills
// a Question.
struct QuestionText
{
    const char *text;
    const char *options[4];
};

// Ten entries, so the twenty questions of the match settings use each one twice. The mix matters
// for the codec: Persian letters take two bytes or more in UTF-8, ASCII letters one.
const QuestionText kQuestions[] = {
    { "پایتخت ایران کدام شهر است؟", { "تهران", "اصفهان", "شیراز", "تبریز" } },
    { "بلندترین قله‌ی ایران چه نام دارد؟",
        { "دماوند", "سبلان", "دنا", "علم‌کوه" } },
    { "شاعر «شاهنامه» کیست؟", { "فردوسی", "حافظ", "سعدی", "مولوی" } },
    { "کدام سیاره به «سیاره‌ی سرخ» مشهور است؟",
        { "مریخ", "زهره", "مشتری", "زحل" } },
    { "حاصل ۷ × ۸ چند است؟", { "۵۶", "۵۴", "۶۳", "۴۸" } },
    { "Which ocean is the largest?", { "Pacific", "Atlantic", "Indian", "Arctic" } },
    { "بزرگ‌ترین دریاچه‌ی جهان کدام است؟",
        { "دریای خزر", "بایکال", "ویکتوریا", "سوپریور" } },
    { "آب در چند درجه‌ی سلسیوس می‌جوشد؟", { "۱۰۰", "۹۰", "۸۰", "۱۲۰" } },
    { "نویسنده‌ی «بوف کور» کیست؟",
        { "صادق هدایت", "جلال آل‌احمد", "بزرگ علوی", "صادق چوبک" } },
    { "How many sides does a hexagon have?", { "6", "5", "8", "7" } },
};

// Wraps around the 16 names, so persianName(21) is the entry at index 5. The index must not be
// negative.
QString persianName(int i)
{
    return kPersianNames[i % kPersianNames.size()];
}

// The appended index keeps the tags distinct when the base names repeat: 7 gives "quizMaster7" (7
// % 3 is 1, 7 % 8 is 7), while 8 falls in the Persian third and takes name 8.
QString gamerTag(int i)
{
    // Two thirds Latin tags, one third Persian names, all distinct.
    if (i % 3 == 2)
        return persianName(i) + QString::number(i);
    return kLatinTags[i % kLatinTags.size()] + QString::number(i);
}

// Several values here are repeated as literals in the entrance checks of buildDocuments: response
// 100, ticketChargeTime 900000, seven games and a total of 1763 players. Change both places
// together, or the program stops with a failed field check.
DataClass makeEntranceReply()
{
    DataClass d;
    d.response = 100;
    d.message = QStringLiteral("به لومنو خوش آمدید");
    auto &charge = d.coinChargeSettings.ensure();
    charge.normalInterval = 600000;
    charge.normalSpeed = 1.0f;
    charge.premiumInterval = 300000;
    charge.premiumSpeed = 2.5f;
    charge.ticketChargeTime = 900000;
    auto &games = d.gameSettings.ensure();
    games.availableGames = QList<QString> {
        QStringLiteral("DotsAndBoxes"),
        QStringLiteral("ConnectFour"),
        QStringLiteral("Mensch"),
        QStringLiteral("TapFast"),
        QStringLiteral("BattleBrains"),
        QStringLiteral("QuizWars"),
        QStringLiteral("WordEater"),
    };
    auto &update = d.updateInfo.ensure();
    update.version = 12;
    // JSON requires the line breaks to be escaped, so this string makes the writers escape and the
    // readers unescape, next to multi-byte letters and bullets.
    update.changes = QStringLiteral("• بازی جدید «کلمه‌خوار» اضافه شد\n• رفع مشکل اتصال در شبکه‌های "
                                    "کند\n"
                                    "• جدول امتیازات هفتگی\n• New weekly leaderboard and faster matchmaking");
    update.isForce = false;
    // Total is the sum of the other entries: 412 + 233 + 97 + 1021 = 1763.
    d.onlinePlayers = QMap<QString, int> {
        { QStringLiteral("DotsAndBoxes"), 412 },
        { QStringLiteral("ConnectFour"), 233 },
        { QStringLiteral("Mensch"), 97 },
        { QStringLiteral("QuizWars"), 1021 },
        { QStringLiteral("Total"), 1763 },
    };
    d.account->id = 48213;
    d.account->coins = 1250;
    d.account->tickets = 4;
    d.apiVersion = 1;
    return d;
}

// The largest variety of shapes in one record: lists of strings and numbers, two 9 by 9 grids, a
// string-to-int map and a list of nested records. The seat, grid and question counts are repeated
// as literals in the checks of buildDocuments.
DataClass makeMatchSettings()
{
    constexpr int kSeats = 25;
    constexpr int kGrid = 9;
    constexpr int kQuestionCount = 20;
    DataClass d;
    d.request = 2000;
    d.state = 2;
    d.loadingPercent = 40;
    auto &g = d.gameSettings.ensure();
    g.lobbyID = 73519;
    g.position = 7;
    g.lobbyName = QStringLiteral("لابی مسابقه‌ی بزرگ");
    g.state = 2;
    g.loadingPercent = 40;
    g.gameDimension = kGrid;
    g.gameRule = QStringLiteral("هر بازیکن در نوبت خود یک خط می‌کشد؛ بستن یک خانه نوبت اضافه "
                                "می‌دهد.");
    // Seat 7 is the receiving player, so this tag equals entry 7 of gamerTags and agrees with
    // position and yourPosition.
    g.gamerTag = gamerTag(7);
    g.requestCode = 2000;
    g.gameID = QStringLiteral("b7f3c2e0-5d1a-4e8b-9a61-0c2f7d4e9b13");
    g.yourPosition = 7;
    g.currentTurn = 0;
    g.WinnerCoins = 500;
    g.EntryCoins = 50;
    g.WinnerTickets = 1;
    g.WinnerScore = 30;
    g.LoserScore = -10;
    // Filled as plain lists first and assigned whole after the loop, because the record's own
    // lists can also be unset.
    QList<QString> tags, names, colors;
    QList<int> ids, scores, playerScores, playerIDs, teamA, teamB;
    for (int i = 0; i < kSeats; ++i) {
        tags.append(gamerTag(i));
        names.append(persianName(i) + QStringLiteral(" ") + persianName(i + 5));
        // Six hex digits padded with zeros: seat 0 gives "#203040", seat 1 "#253a4f" and seat 24
        // "#9921a8". With 25 seats the sum stays within six digits.
        colors.append(QStringLiteral("#%1").arg(0x203040 + i * 0x050a0f, 6, 16, QLatin1Char('0')));
        ids.append(100000 + i * 37);
        scores.append(1200 + i * 85);
        playerScores.append(i % 4);
        playerIDs.append(100000 + i * 37);
        (i % 2 ? teamB : teamA).append(i);
    }
    g.gamerTags = tags;
    g.ids = ids;
    g.scores = scores;
    g.playerNames = names;
    g.playerScores = playerScores;
    g.playerIDs = playerIDs;
    g.playerColors = colors;
    g.teamA = teamA;
    g.teamB = teamB;
    QList<QList<int>> matrix, collectables;
    for (int r = 0; r < kGrid; ++r) {
        QList<int> row, crow;
        for (int c = 0; c < kGrid; ++c) {
            // Values run from -1 to 3, so the minus sign is exercised too. Row 6, column 4 gives
            // 54 % 5 - 1 = 3, the cell that the field check compares.
            row.append((r * 7 + c * 3) % 5 - 1);
            // Mostly zeros: a cell is filled where r + c is a multiple of 4, with 1 to 3. Cell (2,
            // 2) gets 1 + 4 % 3 = 2, and cell (5, 7) gets 1 + 35 % 3 = 3.
            crow.append((r + c) % 4 == 0 ? 1 + (r * c) % 3 : 0);
        }
        matrix.append(row);
        collectables.append(crow);
    }
    g.gameMatrix = matrix;
    g.collectableMatrix = collectables;
    g.powerUpPrice = QMap<QString, int> {
        { QStringLiteral("bomb"), 50 },
        { QStringLiteral("saw"), 30 },
        { QStringLiteral("freeze"), 40 },
        { QStringLiteral("fiftyFifty"), 25 },
    };
    QList<Question> questions;
    for (int i = 0; i < kQuestionCount; ++i) {
        // Question 12 reuses entry 2, but its id, index and provider still follow i, so the
        // repeated texts sit in different records.
        const QuestionText &src = kQuestions[i % std::size(kQuestions)];
        Question q;
        q.id = 5000 + i * 13;
        q.questionText = QString::fromUtf8(src.text);
        q.rightOption = 1 + i % 4;
        q.answer = 1 + i % 4;
        q.index = i;
        q.providerID = 300 + i % 3;
        q.providerName = persianName(i + 2);
        q.option1 = QString::fromUtf8(src.options[0]);
        q.option2 = QString::fromUtf8(src.options[1]);
        q.option3 = QString::fromUtf8(src.options[2]);
        q.option4 = QString::fromUtf8(src.options[3]);
        q.status = 1;
        questions.append(q);
    }
    g.questions = questions;
    return d;
}

// One hundred like-shaped records, which makes the cost per object and per repeated key dominate.
// The formulas stay positive to the end: row 99 has score 98000 - 99 * 913 = 7613 and level 60 -
// 49 = 11.
DataClass makeLeaderboard()
{
    constexpr int kRows = 100;
    DataClass d;
    d.response = 100;
    QList<AccountData> rows;
    for (int i = 0; i < kRows; ++i) {
        AccountData a;
        a.id = 200000 + i * 101;
        a.position = i + 1;
        a.gamerTag = gamerTag(i);
        // Rows 0, 4, 8 and so on carry the Persian title; the check in buildDocuments relies on
        // row 8 being one of them.
        a.title = (i % 4 == 0) ? QStringLiteral("استاد نقطه‌ها") : QStringLiteral("Rising Star");
        a.score = 98000 - i * 913;
        // Integer division puts two neighbouring rows on one level. Row 42 is at level 39, with
        // 39000 as the current and 40000 as the next level's score.
        a.level = 60 - i / 2;
        a.currentLevelScore = 1000 * (60 - i / 2);
        a.nextLevelScore = 1000 * (61 - i / 2);
        a.onlineStatus = i % 3 == 0 ? 1 : 0;
        rows.append(a);
    }
    d.topPlayers = rows;
    return d;
}

// Builds products whose fields depend on the category, so category is set before ticket and
// consumable, which read it back.
DataClass makeStore()
{
    constexpr int kProducts = 30;
    // "product" stands twice so that it covers two of every five items: 12 of the 30, against 6
    // for each other category.
    static const char *const kCategories[] = { "product", "ticket", "video_ad", "subscription", "product" };
    DataClass d;
    d.response = 100;
    QList<Product> products;
    for (int i = 0; i < kProducts; ++i) {
        Product p;
        p.id = 10 + i;
        p.category = QString::fromLatin1(kCategories[i % std::size(kCategories)]);
        p.name = (i % 2 ? QStringLiteral("بسته‌ی سکه ") : QStringLiteral("Coin pack "))
            + QString::number(i + 1);
        p.tier = 1 + i % 10;
        p.coins = 100 * (i + 1);
        // Two kinds of number: every third price has a fraction, such as 3.99 for i = 3, and the
        // rest are large whole amounts, such as 350000 for i = 13. The float has to survive
        // writing and reading, or checkAgreement stops the program.
        p.price = (i % 3 == 0) ? 0.99f + static_cast<float>(i) : 25000.0f * static_cast<float>(i + 1);
        p.sku = QStringLiteral("com.lumeno.coins.tier%1").arg(i + 1);
        p.marketPrice = QStringLiteral("%1 تومان").arg(25000 * (i + 1));
        p.discount = (i % 4 == 0) ? 20 : 0;
        // Tickets sit where i % 5 is 1, so each ticket product gets 2 and everything else 0.
        p.ticket = (p.category == QLatin1String("ticket")) ? 1 + i % 5 : 0;
        p.consumable = p.category != QLatin1String("subscription");
        // Marks one item, which is also a subscription since kCategories[3] is that category. The
        // store check tests both facts on item 3.
        p.isActive = (i == 3);
        products.append(p);
    }
    d.products = products;
    return d;
}

// The smallest document, a flat record with one short list, where the fixed cost of a call weighs
// more than the cost per byte.
DB_Data makeDotsLine()
{
    DB_Data m;
    m.gameRequest = 1;
    m.fillRow = 4;
    m.fillColumn = 7;
    m.fillWith = 1;
    m.currentTurn = 0;
    // Too large for 32 bits, so it shows whether a mapping takes the 64-bit route; the field check
    // compares it exactly.
    m.finishTime = 1734961234567;
    m.position = 1;
    m.playerScores = QList<int> { 3, 5 };
    return m;
}

// Hand mapping from QJsonDocument -------------------------------------------------------------

namespace qj {

using L = QLatin1StringView;

// A missing key leaves the caller's value alone, which is how defaults survive. A key that is
// present but null or not a number makes toInt() return 0. The other scalar overloads follow the
// same pattern.
inline void get(const QJsonObject &o, L k, int &out)
{
    if (const QJsonValue v = o.value(k); !v.isUndefined())
        out = v.toInt();
}
inline void get(const QJsonObject &o, L k, qint64 &out)
{
    // toInteger() keeps whole 64-bit numbers. Going through toInt() would lose finishTime, whose
    // value does not fit in an int.
    if (const QJsonValue v = o.value(k); !v.isUndefined())
        out = v.toInteger();
}
inline void get(const QJsonObject &o, L k, float &out)
{
    // Qt offers the number as a double, so it is narrowed here; the nlohmann mapping narrows from
    // double too, and both arrive at the same float.
    if (const QJsonValue v = o.value(k); !v.isUndefined())
        out = static_cast<float>(v.toDouble());
}
inline void get(const QJsonObject &o, L k, bool &out)
{
    if (const QJsonValue v = o.value(k); !v.isUndefined())
        out = v.toBool();
}
inline void get(const QJsonObject &o, L k, QString &out)
{
    // JSON null becomes a null QString, while a value that is not a string gives what toString()
    // returns by default, also a null string.
    if (const QJsonValue v = o.value(k); !v.isUndefined())
        out = v.isNull() ? QString() : v.toString();
}
// Tells three cases apart: a missing key leaves the list as it was, null unsets it, and an array
// replaces the whole content. A value of another type gives an empty array from toArray(), so the
// list ends up set but empty.
inline void get(const QJsonObject &o, L k, List<int> &out)
{
    const QJsonValue v = o.value(k);
    if (v.isUndefined())
        return;
    if (v.isNull()) {
        out.reset();
        return;
    }
    const QJsonArray a = v.toArray();
    QList<int> list;
    list.reserve(a.size());
    for (const QJsonValue &e : a)
        list.append(e.toInt());
    out = std::move(list);
}
// Works as the int version does, except that a null element is kept as a null string, so positions
// in the list do not shift.
inline void get(const QJsonObject &o, L k, List<QString> &out)
{
    const QJsonValue v = o.value(k);
    if (v.isUndefined())
        return;
    if (v.isNull()) {
        out.reset();
        return;
    }
    const QJsonArray a = v.toArray();
    QList<QString> list;
    list.reserve(a.size());
    for (const QJsonValue &e : a)
        list.append(e.isNull() ? QString() : e.toString());
    out = std::move(list);
}
// Rows are read one by one with their own lengths, so nothing here requires the grid to be square.
// Missing and null are handled as for the flat lists.
inline void get(const QJsonObject &o, L k, Grid &out)
{
    const QJsonValue v = o.value(k);
    if (v.isUndefined())
        return;
    if (v.isNull()) {
        out.reset();
        return;
    }
    const QJsonArray rows = v.toArray();
    QList<QList<int>> grid;
    grid.reserve(rows.size());
    for (const QJsonValue &r : rows) {
        const QJsonArray cells = r.toArray();
        QList<int> row;
        row.reserve(cells.size());
        for (const QJsonValue &c : cells)
            row.append(c.toInt());
        // Moved in, so that the finished row is handed over and not shared with a local that is
        // about to go.
        grid.append(std::move(row));
    }
    out = std::move(grid);
}
// Keys are carried over as they are, and values that are not whole numbers become 0 through
// toInt(). The QMap orders its keys, so the order in the text has no effect on the result.
inline void get(const QJsonObject &o, L k, IntMap &out)
{
    const QJsonValue v = o.value(k);
    if (v.isUndefined())
        return;
    if (v.isNull()) {
        out.reset();
        return;
    }
    const QJsonObject m = v.toObject();
    // This local hides the map() functions inside the body, which is fine as the values are plain
    // ints and need no record mapping.
    QMap<QString, int> map;
    for (auto it = m.begin(); it != m.end(); ++it)
        map.insert(it.key(), it.value().toInt());
    out = std::move(map);
}

// The map() overloads tie JSON keys to fields by hand, and the record type picks the overload. A
// key must match the wire spelling exactly: a misspelt one reads as missing and leaves the default
// without any error.
void map(const QJsonObject &o, CoinChargeSettings &c)
{
    get(o, L("normalInterval"), c.normalInterval);
    get(o, L("normalSpeed"), c.normalSpeed);
    get(o, L("premiumInterval"), c.premiumInterval);
    get(o, L("premiumSpeed"), c.premiumSpeed);
    get(o, L("ticketChargeTime"), c.ticketChargeTime);
}

// Reached through getBox from the DataClass mapping when the document has an updateInfo object.
void map(const QJsonObject &o, UpdateInfoClass &u)
{
    get(o, L("version"), u.version);
    get(o, L("changes"), u.changes);
    get(o, L("isForce"), u.isForce);
}

// Also lists fields that makeMatchSettings leaves unset, such as leftOption, so that the lookups
// match what a complete reader has to try.
void map(const QJsonObject &o, Question &q)
{
    get(o, L("id"), q.id);
    get(o, L("questionText"), q.questionText);
    get(o, L("rightOption"), q.rightOption);
    get(o, L("leftOption"), q.leftOption);
    get(o, L("answer"), q.answer);
    get(o, L("index"), q.index);
    get(o, L("providerID"), q.providerID);
    get(o, L("providerName"), q.providerName);
    get(o, L("option1"), q.option1);
    get(o, L("option2"), q.option2);
    get(o, L("option3"), q.option3);
    get(o, L("option4"), q.option4);
    get(o, L("status"), q.status);
}

// Used for the single account box and for the rows of topPlayers. A leaderboard row sets nine of
// these fields, yet all the lookups are made for each row, which is part of the measured cost.
void map(const QJsonObject &o, AccountData &a)
{
    get(o, L("id"), a.id);
    get(o, L("position"), a.position);
    get(o, L("gamerTag"), a.gamerTag);
    get(o, L("title"), a.title);
    get(o, L("password"), a.password);
    get(o, L("credential"), a.credential);
    get(o, L("phoneNumber"), a.phoneNumber);
    get(o, L("name"), a.name);
    get(o, L("email"), a.email);
    get(o, L("score"), a.score);
    get(o, L("level"), a.level);
    get(o, L("nextLevelScore"), a.nextLevelScore);
    get(o, L("currentLevelScore"), a.currentLevelScore);
    get(o, L("coins"), a.coins);
    get(o, L("tickets"), a.tickets);
    get(o, L("bio"), a.bio);
    get(o, L("onlineStatus"), a.onlineStatus);
    get(o, L("activity"), a.activity);
    get(o, L("lastTicketChargeAmount"), a.lastTicketChargeAmount);
    get(o, L("lastCoinChargeAmount"), a.lastCoinChargeAmount);
    get(o, L("lastCoinSpentAmount"), a.lastCoinSpentAmount);
}

// Price goes through the float overload and marketPrice through the string one; they are separate
// fields and neither is derived from the other.
void map(const QJsonObject &o, Product &p)
{
    get(o, L("id"), p.id);
    get(o, L("name"), p.name);
    get(o, L("tier"), p.tier);
    get(o, L("coins"), p.coins);
    get(o, L("price"), p.price);
    get(o, L("sku"), p.sku);
    get(o, L("marketPrice"), p.marketPrice);
    get(o, L("discount"), p.discount);
    get(o, L("category"), p.category);
    get(o, L("ticket"), p.ticket);
    get(o, L("consumable"), p.consumable);
    get(o, L("isActive"), p.isActive);
}

// Declared ahead of the templates below because their map() call is looked up where the template
// is written. Argument-dependent lookup would not search this namespace, so an overload declared
// later would not be found.
void map(const QJsonObject &o, GameSettings &g);

// For lists whose elements are records. Missing, null and array are treated as in the int list,
// and each element goes through the map() overload of its type.
template <class T> void getList(const QJsonObject &o, L k, List<T> &out)
{
    const QJsonValue v = o.value(k);
    if (v.isUndefined())
        return;
    if (v.isNull()) {
        out.reset();
        return;
    }
    const QJsonArray a = v.toArray();
    QList<T> list;
    list.reserve(a.size());
    for (const QJsonValue &e : a) {
        // A fresh value-initialised item per element, so a key absent from one element cannot
        // inherit the value of the element before it.
        T item {};
        map(e.toObject(), item);
        list.append(std::move(item));
    }
    out = std::move(list);
}

// For a nested record that may be unset. Null unsets it; otherwise the fields are mapped straight
// into the record that ensure() returns, without a temporary copy. A value that is not an object
// maps as an empty one and changes no field.
template <class T> void getBox(const QJsonObject &o, L k, Box<T> &out)
{
    const QJsonValue v = o.value(k);
    if (v.isUndefined())
        return;
    if (v.isNull()) {
        out.reset();
        return;
    }
    map(v.toObject(), out.ensure());
}

// The longest mapping, run once per document that has gameSettings. The entrance reply fills only
// availableGames, so there nearly all of these lookups miss, while the match settings hit many of
// them.
void map(const QJsonObject &o, GameSettings &g)
{
    get(o, L("lobbyID"), g.lobbyID);
    get(o, L("position"), g.position);
    get(o, L("gamerTags"), g.gamerTags);
    get(o, L("ids"), g.ids);
    get(o, L("scores"), g.scores);
    get(o, L("lobbyName"), g.lobbyName);
    get(o, L("state"), g.state);
    get(o, L("loadingPercent"), g.loadingPercent);
    get(o, L("playerNames"), g.playerNames);
    get(o, L("playerScores"), g.playerScores);
    get(o, L("message"), g.message);
    get(o, L("chatSentences"), g.chatSentences);
    get(o, L("numbers"), g.numbers);
    get(o, L("playerIDs"), g.playerIDs);
    get(o, L("playerColors"), g.playerColors);
    get(o, L("gameMatrix"), g.gameMatrix);
    get(o, L("bombMatrix"), g.bombMatrix);
    get(o, L("sawMatrix"), g.sawMatrix);
    get(o, L("collectableMatrix"), g.collectableMatrix);
    get(o, L("powerUpPrice"), g.powerUpPrice);
    get(o, L("gameDimension"), g.gameDimension);
    get(o, L("gameRule"), g.gameRule);
    get(o, L("gamerTag"), g.gamerTag);
    get(o, L("requestCode"), g.requestCode);
    get(o, L("response"), g.response);
    get(o, L("responseMessage"), g.responseMessage);
    // Needs getList and not get, because the elements are Question records.
    getList(o, L("questions"), g.questions);
    get(o, L("yourPosition"), g.yourPosition);
    get(o, L("gameRequest"), g.gameRequest);
    get(o, L("gameState"), g.gameState);
    get(o, L("currentTurn"), g.currentTurn);
    get(o, L("winner"), g.winner);
    get(o, L("battlingWith"), g.battlingWith);
    get(o, L("battlingFor"), g.battlingFor);
    get(o, L("fillColumn"), g.fillColumn);
    get(o, L("fillRow"), g.fillRow);
    get(o, L("fillWith"), g.fillWith);
    get(o, L("gameID"), g.gameID);
    get(o, L("teamA"), g.teamA);
    get(o, L("teamB"), g.teamB);
    get(o, L("WinnerCoins"), g.WinnerCoins);
    get(o, L("EntryCoins"), g.EntryCoins);
    get(o, L("WinnerTickets"), g.WinnerTickets);
    get(o, L("WinnerScore"), g.WinnerScore);
    get(o, L("LoserScore"), g.LoserScore);
    get(o, L("givenScore"), g.givenScore);
    get(o, L("givenCoins"), g.givenCoins);
    get(o, L("availableGames"), g.availableGames);
}

// The root for four of the five documents. Keys such as position, state and teamA also occur in
// GameSettings; they do not clash, since the nested object is mapped separately into its own
// record.
void map(const QJsonObject &o, DataClass &d)
{
    get(o, L("playerTeam"), d.playerTeam);
    get(o, L("joinedPos"), d.joinedPos);
    get(o, L("position"), d.position);
    get(o, L("teamA"), d.teamA);
    get(o, L("teamB"), d.teamB);
    get(o, L("gameRequest"), d.gameRequest);
    get(o, L("request"), d.request);
    get(o, L("response"), d.response);
    get(o, L("subRequest"), d.subRequest);
    get(o, L("lowerSubRequest"), d.lowerSubRequest);
    get(o, L("message"), d.message);
    getList(o, L("products"), d.products);
    get(o, L("state"), d.state);
    getBox(o, L("updateInfo"), d.updateInfo);
    // Descends into the GameSettings mapping, which in turn reads the question list; this is the
    // deepest path through these functions.
    getBox(o, L("gameSettings"), d.gameSettings);
    getBox(o, L("account"), d.account);
    get(o, L("onlinePlayers"), d.onlinePlayers);
    get(o, L("entryFee"), d.entryFee);
    getList(o, L("topPlayers"), d.topPlayers);
    get(o, L("userID"), d.userID);
    get(o, L("appName"), d.appName);
    get(o, L("gameName"), d.gameName);
    get(o, L("appVersion"), d.appVersion);
    get(o, L("platform"), d.platform);
    get(o, L("language"), d.language);
    get(o, L("market"), d.market);
    get(o, L("country"), d.country);
    get(o, L("apiVersion"), d.apiVersion);
    get(o, L("loadingPercent"), d.loadingPercent);
    getBox(o, L("coinChargeSettings"), d.coinChargeSettings);
}

// A flat record without boxes or record lists. finishTime picks the qint64 overload by its type,
// the others the int, string or int-list ones.
void map(const QJsonObject &o, DB_Data &m)
{
    get(o, L("gameRequest"), m.gameRequest);
    get(o, L("position"), m.position);
    get(o, L("finishTime"), m.finishTime);
    get(o, L("gamerTag"), m.gamerTag);
    get(o, L("request"), m.request);
    get(o, L("subRequest"), m.subRequest);
    get(o, L("response"), m.response);
    get(o, L("userID"), m.userID);
    get(o, L("token"), m.token);
    get(o, L("message"), m.message);
    get(o, L("gameState"), m.gameState);
    get(o, L("state"), m.state);
    get(o, L("fillColumn"), m.fillColumn);
    get(o, L("fillRow"), m.fillRow);
    get(o, L("fillWith"), m.fillWith);
    get(o, L("winner"), m.winner);
    get(o, L("currentTurn"), m.currentTurn);
    get(o, L("playerScores"), m.playerScores);
    get(o, L("language"), m.language);
}

// Parsing and mapping both happen here, so a timed call pays for the whole way from text to
// record. Text that fails to parse gives an empty object and hence a record of defaults, which the
// comparison in checkAgreement would expose.
template <class T> T decode(const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    T value {};
    map(doc.object(), value);
    return value;
}

} // namespace qj

// Hand mapping from nlohmann/json -------------------------------------------------------------

namespace nl {

using json = nlohmann::json;

// Returns a pointer into the document, valid while that document lives. A null pointer means the
// key is missing; a JSON null is a real value and gives a valid pointer, so callers can tell the
// two apart.
inline const json *find(const json &o, const char *k)
{
    const auto it = o.find(k);
    return it == o.end() ? nullptr : &*it;
}
inline QString str(const json &v)
{
    if (v.is_null())
        return QString();
    // Takes a reference to the stored string, so no std::string is copied on the way to the
    // QString. A value that is not a string makes get_ref throw.
    const auto &s = v.get_ref<const std::string &>();
    return s.empty() ? QString(QLatin1StringView(""))
                     : QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A missing key leaves the field alone, as in the Qt mapping. They part on bad input: get<int>()
// throws on null or a string where toInt() gives 0.
inline void get(const json &o, const char *k, int &out)
{
    if (const json *v = find(o, k))
        out = v->get<int>();
}
inline void get(const json &o, const char *k, qint64 &out)
{
    if (const json *v = find(o, k))
        out = v->get<qint64>();
}
inline void get(const json &o, const char *k, float &out)
{
    // Read as double first and then narrowed, the same steps as in the Qt mapping, so the two
    // cannot differ by a rounding.
    if (const json *v = find(o, k))
        out = static_cast<float>(v->get<double>());
}
inline void get(const json &o, const char *k, bool &out)
{
    if (const json *v = find(o, k))
        out = v->get<bool>();
}
inline void get(const json &o, const char *k, QString &out)
{
    if (const json *v = find(o, k))
        out = str(*v);
}
// Missing, null and array have the same meaning as in the Qt version. An element that is not a
// number throws instead of becoming 0.
inline void get(const json &o, const char *k, List<int> &out)
{
    const json *v = find(o, k);
    if (!v)
        return;
    if (v->is_null()) {
        out.reset();
        return;
    }
    QList<int> list;
    list.reserve(static_cast<qsizetype>(v->size()));
    for (const json &e : *v)
        list.append(e.get<int>());
    out = std::move(list);
}
// Elements pass through str(), so a null element stays in its place as a null string.
inline void get(const json &o, const char *k, List<QString> &out)
{
    const json *v = find(o, k);
    if (!v)
        return;
    if (v->is_null()) {
        out.reset();
        return;
    }
    QList<QString> list;
    list.reserve(static_cast<qsizetype>(v->size()));
    for (const json &e : *v)
        list.append(str(e));
    out = std::move(list);
}
// Each row reserves its own size, and a ragged grid is kept as it is.
inline void get(const json &o, const char *k, Grid &out)
{
    const json *v = find(o, k);
    if (!v)
        return;
    if (v->is_null()) {
        out.reset();
        return;
    }
    QList<QList<int>> grid;
    grid.reserve(static_cast<qsizetype>(v->size()));
    for (const json &r : *v) {
        QList<int> row;
        row.reserve(static_cast<qsizetype>(r.size()));
        for (const json &c : r)
            row.append(c.get<int>());
        grid.append(std::move(row));
    }
    out = std::move(grid);
}
inline void get(const json &o, const char *k, IntMap &out)
{
    const json *v = find(o, k);
    if (!v)
        return;
    if (v->is_null()) {
        out.reset();
        return;
    }
    QMap<QString, int> map;
    // Uses iterators and not a range-for, because the key is reached through the iterator while a
    // range-for would give the values alone. fromStdString reads the key as UTF-8.
    for (auto it = v->begin(); it != v->end(); ++it)
        map.insert(QString::fromStdString(it.key()), it.value().get<int>());
    out = std::move(map);
}

// From here on the overloads mirror those in qj, key for key. A field added to a record has to be
// added to both sets, or the benchmark compares readers that do different amounts of work.
void map(const json &o, CoinChargeSettings &c)
{
    get(o, "normalInterval", c.normalInterval);
    get(o, "normalSpeed", c.normalSpeed);
    get(o, "premiumInterval", c.premiumInterval);
    get(o, "premiumSpeed", c.premiumSpeed);
    get(o, "ticketChargeTime", c.ticketChargeTime);
}

void map(const json &o, UpdateInfoClass &u)
{
    get(o, "version", u.version);
    get(o, "changes", u.changes);
    get(o, "isForce", u.isForce);
}

void map(const json &o, Question &q)
{
    get(o, "id", q.id);
    get(o, "questionText", q.questionText);
    get(o, "rightOption", q.rightOption);
    get(o, "leftOption", q.leftOption);
    get(o, "answer", q.answer);
    get(o, "index", q.index);
    get(o, "providerID", q.providerID);
    get(o, "providerName", q.providerName);
    get(o, "option1", q.option1);
    get(o, "option2", q.option2);
    get(o, "option3", q.option3);
    get(o, "option4", q.option4);
    get(o, "status", q.status);
}

// As in the Qt set, the fields a document leaves out cost a failed lookup each and keep their
// defaults.
void map(const json &o, AccountData &a)
{
    get(o, "id", a.id);
    get(o, "position", a.position);
    get(o, "gamerTag", a.gamerTag);
    get(o, "title", a.title);
    get(o, "password", a.password);
    get(o, "credential", a.credential);
    get(o, "phoneNumber", a.phoneNumber);
    get(o, "name", a.name);
    get(o, "email", a.email);
    get(o, "score", a.score);
    get(o, "level", a.level);
    get(o, "nextLevelScore", a.nextLevelScore);
    get(o, "currentLevelScore", a.currentLevelScore);
    get(o, "coins", a.coins);
    get(o, "tickets", a.tickets);
    get(o, "bio", a.bio);
    get(o, "onlineStatus", a.onlineStatus);
    get(o, "activity", a.activity);
    get(o, "lastTicketChargeAmount", a.lastTicketChargeAmount);
    get(o, "lastCoinChargeAmount", a.lastCoinChargeAmount);
    get(o, "lastCoinSpentAmount", a.lastCoinSpentAmount);
}

void map(const json &o, Product &p)
{
    get(o, "id", p.id);
    get(o, "name", p.name);
    get(o, "tier", p.tier);
    get(o, "coins", p.coins);
    get(o, "price", p.price);
    get(o, "sku", p.sku);
    get(o, "marketPrice", p.marketPrice);
    get(o, "discount", p.discount);
    get(o, "category", p.category);
    get(o, "ticket", p.ticket);
    get(o, "consumable", p.consumable);
    get(o, "isActive", p.isActive);
}

// Needed for the same lookup reason as in qj: the templates below see only the map() overloads
// declared before them, and GameSettings itself calls getList.
void map(const json &o, GameSettings &g);

// Null unsets the list, and an array is built aside and moved in at the end, so an exception from
// an element leaves the old list in place.
template <class T> void getList(const json &o, const char *k, List<T> &out)
{
    const json *v = find(o, k);
    if (!v)
        return;
    if (v->is_null()) {
        out.reset();
        return;
    }
    QList<T> list;
    list.reserve(static_cast<qsizetype>(v->size()));
    for (const json &e : *v) {
        T item {};
        map(e, item);
        list.append(std::move(item));
    }
    out = std::move(list);
}

// Maps into the record from ensure(). If a field throws midway, the fields mapped before it stay
// changed, unlike in getList.
template <class T> void getBox(const json &o, const char *k, Box<T> &out)
{
    const json *v = find(o, k);
    if (!v)
        return;
    if (v->is_null()) {
        out.reset();
        return;
    }
    map(*v, out.ensure());
}

// Same keys and order as the Qt version, which makes it easy to compare the two line by line.
void map(const json &o, GameSettings &g)
{
    get(o, "lobbyID", g.lobbyID);
    get(o, "position", g.position);
    get(o, "gamerTags", g.gamerTags);
    get(o, "ids", g.ids);
    get(o, "scores", g.scores);
    get(o, "lobbyName", g.lobbyName);
    get(o, "state", g.state);
    get(o, "loadingPercent", g.loadingPercent);
    get(o, "playerNames", g.playerNames);
    get(o, "playerScores", g.playerScores);
    get(o, "message", g.message);
    get(o, "chatSentences", g.chatSentences);
    get(o, "numbers", g.numbers);
    get(o, "playerIDs", g.playerIDs);
    get(o, "playerColors", g.playerColors);
    get(o, "gameMatrix", g.gameMatrix);
    get(o, "bombMatrix", g.bombMatrix);
    get(o, "sawMatrix", g.sawMatrix);
    get(o, "collectableMatrix", g.collectableMatrix);
    get(o, "powerUpPrice", g.powerUpPrice);
    get(o, "gameDimension", g.gameDimension);
    get(o, "gameRule", g.gameRule);
    get(o, "gamerTag", g.gamerTag);
    get(o, "requestCode", g.requestCode);
    get(o, "response", g.response);
    get(o, "responseMessage", g.responseMessage);
    getList(o, "questions", g.questions);
    get(o, "yourPosition", g.yourPosition);
    get(o, "gameRequest", g.gameRequest);
    get(o, "gameState", g.gameState);
    get(o, "currentTurn", g.currentTurn);
    get(o, "winner", g.winner);
    get(o, "battlingWith", g.battlingWith);
    get(o, "battlingFor", g.battlingFor);
    get(o, "fillColumn", g.fillColumn);
    get(o, "fillRow", g.fillRow);
    get(o, "fillWith", g.fillWith);
    get(o, "gameID", g.gameID);
    get(o, "teamA", g.teamA);
    get(o, "teamB", g.teamB);
    get(o, "WinnerCoins", g.WinnerCoins);
    get(o, "EntryCoins", g.EntryCoins);
    get(o, "WinnerTickets", g.WinnerTickets);
    get(o, "WinnerScore", g.WinnerScore);
    get(o, "LoserScore", g.LoserScore);
    get(o, "givenScore", g.givenScore);
    get(o, "givenCoins", g.givenCoins);
    get(o, "availableGames", g.availableGames);
}

// Nested boxes and record lists go through getBox and getList, everything else through get, with
// the overload chosen by the field's type.
void map(const json &o, DataClass &d)
{
    get(o, "playerTeam", d.playerTeam);
    get(o, "joinedPos", d.joinedPos);
    get(o, "position", d.position);
    get(o, "teamA", d.teamA);
    get(o, "teamB", d.teamB);
    get(o, "gameRequest", d.gameRequest);
    get(o, "request", d.request);
    get(o, "response", d.response);
    get(o, "subRequest", d.subRequest);
    get(o, "lowerSubRequest", d.lowerSubRequest);
    get(o, "message", d.message);
    getList(o, "products", d.products);
    get(o, "state", d.state);
    getBox(o, "updateInfo", d.updateInfo);
    getBox(o, "gameSettings", d.gameSettings);
    getBox(o, "account", d.account);
    get(o, "onlinePlayers", d.onlinePlayers);
    get(o, "entryFee", d.entryFee);
    getList(o, "topPlayers", d.topPlayers);
    get(o, "userID", d.userID);
    get(o, "appName", d.appName);
    get(o, "gameName", d.gameName);
    get(o, "appVersion", d.appVersion);
    get(o, "platform", d.platform);
    get(o, "language", d.language);
    get(o, "market", d.market);
    get(o, "country", d.country);
    get(o, "apiVersion", d.apiVersion);
    get(o, "loadingPercent", d.loadingPercent);
    getBox(o, "coinChargeSettings", d.coinChargeSettings);
}

// The mapping behind the dots_line document; absent keys such as token and language leave the
// defaults that decode() set.
void map(const json &o, DB_Data &m)
{
    get(o, "gameRequest", m.gameRequest);
    get(o, "position", m.position);
    get(o, "finishTime", m.finishTime);
    get(o, "gamerTag", m.gamerTag);
    get(o, "request", m.request);
    get(o, "subRequest", m.subRequest);
    get(o, "response", m.response);
    get(o, "userID", m.userID);
    get(o, "token", m.token);
    get(o, "message", m.message);
    get(o, "gameState", m.gameState);
    get(o, "state", m.state);
    get(o, "fillColumn", m.fillColumn);
    get(o, "fillRow", m.fillRow);
    get(o, "fillWith", m.fillWith);
    get(o, "winner", m.winner);
    get(o, "currentTurn", m.currentTurn);
    get(o, "playerScores", m.playerScores);
    get(o, "language", m.language);
}

// Parses from a pointer range, so no std::string copy of the text is added to the measured time.
// Malformed text throws, and nothing here catches it.
template <class T> T decode(const QByteArray &text)
{
    const json doc = json::parse(text.constData(), text.constData() + text.size());
    T value {};
    map(doc, value);
    return value;
}

} // namespace nl

// Raw On-Demand walk: every key, string, number and boolean read; nothing kept -----------------

namespace raw {

namespace od = simdjson::ondemand;

// Recurses through one value and adds something from each key and scalar to sum, so the reads have
// a result that is used. For {"fillRow":4} it adds 7 for the key's length and 4 for the number, 11
// in all. The first error ends the walk and is passed up.
simdjson::error_code walk(od::value v, uint64_t &sum)
{
    od::json_type t;
    // Looks at the kind of the value without consuming it, so the matching getter below can still
    // read it.
    if (auto err = v.type().get(t))
        return err;
    switch (t) {
    case od::json_type::object: {
        od::object obj;
        if (auto err = v.get_object().get(obj))
            return err;
        for (auto field : obj) {
            std::string_view key;
            // The key is taken before the value because On-Demand moves forward through the text.
            // Unescaping it costs what a reader that needs the real key would pay.
            if (auto err = field.unescaped_key().get(key))
                return err;
            sum += key.size();
            if (auto err = walk(field.value(), sum))
                return err;
        }
        return simdjson::SUCCESS;
    }
    case od::json_type::array: {
        od::array arr;
        if (auto err = v.get_array().get(arr))
            return err;
        for (auto element : arr) {
            od::value item;
            // An element arrives as a result that may hold an error, so it is unpacked before the
            // recursive call.
            if (auto err = element.get(item))
                return err;
            if (auto err = walk(item, sum))
                return err;
        }
        return simdjson::SUCCESS;
    }
    case od::json_type::number: {
        od::number n;
        if (auto err = v.get_number().get(n))
            return err;
        // The sum is just a sink: a negative integer such as the -10 of LoserScore wraps around in
        // the cast, and no code reads a meaning into the total.
        sum += n.is_double() ? static_cast<uint64_t>(n.get_double()) : static_cast<uint64_t>(n.get_int64());
        return simdjson::SUCCESS;
    }
    case od::json_type::string: {
        std::string_view s;
        if (auto err = v.get_string().get(s))
            return err;
        // Getting the string does the unescaping; its length alone is added, and no copy is made
        // for the caller.
        sum += s.size();
        return simdjson::SUCCESS;
    }
    case od::json_type::boolean: {
        bool b = false;
        if (auto err = v.get_bool().get(b))
            return err;
        sum += b;
        return simdjson::SUCCESS;
    }
    case od::json_type::null: {
        bool n = false;
        // The error code is the result that matters here; the answer in n is not looked at, as the
        // type has already been found to be null.
        return v.is_null().get(n);
    }
    }
    // Each case above returns, so this is reached only by a kind that none of them names.
    return simdjson::INCORRECT_TYPE;
}

// Takes the parser from the caller so that its buffers can be used again on the next pass. The
// text must be a padded_string, as simdjson may read a little past the end.
uint64_t walkDocument(od::parser &parser, const simdjson::padded_string &text)
{
    od::document doc;
    // Aborts instead of reporting a time, since a walk that stopped early would make the floor
    // look faster than it is.
    if (auto err = parser.iterate(text).get(doc)) {
        std::fprintf(stderr, "raw walk: %s\n", simdjson::error_message(err));
        std::abort();
    }
    od::value root;
    uint64_t sum = 0;
    // An error code of 0 means success, so either a failed get_value() or a non-zero result from
    // walk() leads to the abort.
    if (auto err = doc.get_value().get(root); err || walk(root, sum)) {
        std::fprintf(stderr, "raw walk failed\n");
        std::abort();
    }
    return sum;
}

} // namespace raw

// One document under test ----------------------------------------------------------------------

struct Document
{
    // First half of the benchmark names ("store/encode_typed") and prefix of the metric names
    // ("store_bytes"), so it has to be unique among the documents.
    std::string name;
    QByteArray text; // the wire text
    simdjson::padded_string padded; // the same text with simdjson's padding, for the floor
    QJsonObject qjsonObject; // the equivalent QJsonObject, for toJson
    nlohmann::json nlohmannValue; // the equivalent nlohmann value, for dump()
    // Closures hide the record type, so documents of DataClass and DB_Data can share one vector.
    // Each contains its own timing loop.
    std::function<void(benchmark::State &)> typedDecode, qjsonDecode, nlohmannDecode, typedEncode;
};

// One list for the whole run. It must be complete before registerBenchmarks, which keeps pointers
// to its elements; a later push_back could move them.
std::vector<Document> &documents()
{
    static std::vector<Document> docs;
    return docs;
}

// Ends the program with status 1 before anything is timed, so no figures appear for readers that
// disagree.
[[noreturn]] void failCheck(const std::string &doc, const char *what)
{
    std::fprintf(stderr, "bench_json: %s: %s\n", doc.c_str(), what);
    std::exit(1);
}

// Expects a variable called name in the scope where it is used, which is why each check lambda
// declares one. The do-while makes it a single statement, and #cond puts the failed expression in
// the message.
#define CHECK_FIELD(cond)                                                                                    \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            failCheck(name, "field check failed: " #cond);                                                   \
    } while (0)

// Checks that both hand mappings give the record the typed reader gives: the same encoding
// (which covers every field written), plus a document-specific look at a few fields.
template <class T, class Spot> void checkAgreement(const std::string &name, const QByteArray &text, Spot spot)
{
    // The typed reader serves as the reference, and the two hand mappings are measured against it.
    const std::optional<T> typed = JsonHelper::GetObject<T>(text);
    if (!typed)
        failCheck(name, "typed decode gave no value");
    const T viaQt = qj::decode<T>(text);
    const T viaNl = nl::decode<T>(text);
    const QByteArray typedText = *JsonHelper::GetUtf8(*typed);
    // The text came from the typed writer, so reading and writing it again must give the same
    // bytes. Without this, equal encodings below would prove less, as the reference itself could
    // have lost a field.
    if (typedText != text)
        failCheck(name, "typed decode and encode do not round-trip");
    // Comparing encodings covers the fields a document carries. A key missing from a mapping goes
    // unnoticed while no document sets that field.
    if (*JsonHelper::GetUtf8(viaQt) != typedText)
        failCheck(name, "the QJsonDocument mapping differs from the typed decode");
    if (*JsonHelper::GetUtf8(viaNl) != typedText)
        failCheck(name, "the nlohmann mapping differs from the typed decode");
    // The typed record is passed first as the reference and the mapped one second; the lambdas aim
    // most tests at the second.
    spot(*typed, viaQt);
    spot(*typed, viaNl);
}

// Callers name T explicitly, because it cannot be deduced from a lambda passed as a std::function.
template <class T>
void addDocument(const std::string &name, const T &record, std::function<void(const T &, const T &)> spot)
{
    Document d;
    d.name = name;
    // Every other form of the document is made from this text, so all the contenders work on the
    // same content.
    d.text = *JsonHelper::GetUtf8(record);
    d.padded = simdjson::padded_string(d.text.constData(), static_cast<std::size_t>(d.text.size()));
    d.qjsonObject = QJsonDocument::fromJson(d.text).object();
    d.nlohmannValue = nlohmann::json::parse(d.text.constData(), d.text.constData() + d.text.size());
    checkAgreement<T>(name, d.text, spot);

    // The closures capture this copy and not d, which is moved into the list at the end.
    // QByteArray shares its data, so the copies do not repeat the text.
    const QByteArray text = d.text;
    d.typedDecode = [text](benchmark::State &state) {
        // What runs inside this loop is what gets timed. DoNotOptimize keeps the compiler from
        // dropping a record that nobody reads.
        for (auto _ : state) {
            std::optional<T> v = JsonHelper::GetObject<T>(text);
            benchmark::DoNotOptimize(v);
        }
    };
    d.qjsonDecode = [text](benchmark::State &state) {
        for (auto _ : state) {
            T v = qj::decode<T>(text);
            benchmark::DoNotOptimize(v);
        }
    };
    d.nlohmannDecode = [text](benchmark::State &state) {
        for (auto _ : state) {
            T v = nl::decode<T>(text);
            benchmark::DoNotOptimize(v);
        }
    };
    const T decoded = *JsonHelper::GetObject<T>(text);
    // std::function copies its closure, and registration copies it again; the shared pointer lets
    // those copies refer to one record instead of duplicating it.
    auto held = std::make_shared<T>(decoded);
    d.typedEncode = [held](benchmark::State &state) {
        for (auto _ : state) {
            std::optional<QByteArray> out = JsonHelper::GetUtf8(*held);
            benchmark::DoNotOptimize(out);
        }
    };
    documents().push_back(std::move(d));
}

// Adds the documents in the order in which the summary prints them. The lambdas get the typed
// record as a and a hand-mapped one as b, and repeat literals from the make functions to catch a
// fault that the readers might share.
void buildDocuments()
{
    addDocument<DataClass>("entrance", makeEntranceReply(), [](const DataClass &a, const DataClass &b) {
        const std::string name = "entrance";
        CHECK_FIELD(a.response == 100 && b.response == 100);
        CHECK_FIELD(b.coinChargeSettings && b.coinChargeSettings->ticketChargeTime == 900000);
        // The box is tested before it is followed, so a lost gameSettings is reported as a failed
        // check and not as a crash.
        CHECK_FIELD(b.gameSettings && b.gameSettings->availableGames->size() == 7);
        CHECK_FIELD(b.gameSettings->availableGames->at(5) == a.gameSettings->availableGames->at(5));
        CHECK_FIELD(b.updateInfo && b.updateInfo->changes == a.updateInfo->changes);
        CHECK_FIELD(b.onlinePlayers->value(QStringLiteral("Total")) == 1763);
    });
    addDocument<DataClass>("match_settings", makeMatchSettings(), [](const DataClass &a, const DataClass &b) {
        const std::string name = "match_settings";
        CHECK_FIELD(b.request == 2000);
        const GameSettings &ga = *a.gameSettings, &gb = *b.gameSettings;
        CHECK_FIELD(gb.gamerTags->size() == 25 && gb.playerNames->at(24) == ga.playerNames->at(24));
        // Seat 3 joins names 3 and 8 of kPersianNames, so this compares against a literal and not
        // against another reader's result.
        CHECK_FIELD(gb.playerNames->at(3) == QStringLiteral("زهرا امیرحسین"));
        CHECK_FIELD(gb.gameMatrix->size() == 9 && gb.gameMatrix->at(8).size() == 9);
        CHECK_FIELD(gb.gameMatrix->at(6).at(4) == ga.gameMatrix->at(6).at(4));
        CHECK_FIELD(gb.questions->size() == 20
            && gb.questions->at(2).questionText == ga.questions->at(2).questionText);
        // Question 19 is the last in the list and uses the last entry of kQuestions, so a list cut
        // short or shifted shows here.
        CHECK_FIELD(gb.questions->at(19).option4 == ga.questions->at(19).option4);
        CHECK_FIELD(gb.powerUpPrice->value(QStringLiteral("bomb")) == 50);
    });
    addDocument<DataClass>("leaderboard", makeLeaderboard(), [](const DataClass &a, const DataClass &b) {
        const std::string name = "leaderboard";
        CHECK_FIELD(b.topPlayers->size() == 100);
        CHECK_FIELD(b.topPlayers->at(42).gamerTag == a.topPlayers->at(42).gamerTag);
        // The last row, where position is i + 1 = 100 and the score is 7613.
        CHECK_FIELD(
            b.topPlayers->at(99).position == 100 && b.topPlayers->at(99).score == a.topPlayers->at(99).score);
        CHECK_FIELD(b.topPlayers->at(8).title == QStringLiteral("استاد نقطه‌ها"));
    });
    addDocument<DataClass>("store", makeStore(), [](const DataClass &a, const DataClass &b) {
        const std::string name = "store";
        CHECK_FIELD(b.products->size() == 30);
        // Item 13 has one of the large whole prices, 350000.
        CHECK_FIELD(b.products->at(13).price == a.products->at(13).price);
        CHECK_FIELD(
            b.products->at(3).category == QStringLiteral("subscription") && b.products->at(3).isActive);
        CHECK_FIELD(b.products->at(29).sku == a.products->at(29).sku);
    });
    addDocument<DB_Data>("dots_line", makeDotsLine(), [](const DB_Data &a, const DB_Data &b) {
        const std::string name = "dots_line";
        CHECK_FIELD(b.gameRequest == 1 && b.fillRow == 4 && b.fillColumn == 7 && b.fillWith == 1);
        // Tested against the literal as well, so a reader that cuts the number to 32 bits is
        // caught even if both records agree.
        CHECK_FIELD(b.finishTime == a.finishTime && b.finishTime == 1734961234567);
        CHECK_FIELD(b.playerScores == a.playerScores);
    });
}

// Registration and summary ---------------------------------------------------------------------

const char *const kTypedDecode = "decode_typed";
// These names are used both to register a benchmark and to look up its time in the summary, so
// sharing the constants keeps the two in step.
const char *const kQJsonDecode = "decode_qjsondocument_map";
const char *const kNlohmannDecode = "decode_nlohmann_map";
const char *const kRawWalk = "decode_raw_walk";
const char *const kTypedEncode = "encode_typed";
const char *const kToJson = "encode_qjsondocument_tojson";
const char *const kDump = "encode_nlohmann_dump";

// Gives names such as "entrance/decode_typed", the keys under which RecordingReporter stores the
// times.
std::string benchName(const Document &d, const char *kind)
{
    return d.name + "/" + kind;
}

// Registers seven benchmarks per document, four for decoding and three for encoding. They run
// later, after this function has returned, so what they capture must outlive it.
void registerBenchmarks()
{
    for (Document &d : documents()) {
        const double bytes = static_cast<double>(d.text.size());
        auto setBytes = [bytes](benchmark::State &state) {
            // Called after the timing loop, when the iteration count is final. Every kind uses the
            // wire text's size, so the throughputs of one document can be compared directly.
            state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
        };
        auto add = [&](const char *kind, std::function<void(benchmark::State &)> body) {
            benchmark::RegisterBenchmark(
                benchName(d, kind).c_str(), [body, setBytes](benchmark::State &state) {
                    // Body and setBytes are captured by value, as the locals of this function are
                    // gone when the benchmark runs.
                    body(state);
                    setBytes(state);
                });
        };
        add(kTypedDecode, d.typedDecode);
        add(kQJsonDecode, d.qjsonDecode);
        add(kNlohmannDecode, d.nlohmannDecode);
        // A pointer into the static list, copied into the closures below; the loop's reference
        // itself ends with the loop.
        const Document *doc = &d;
        add(kRawWalk, [doc](benchmark::State &state) {
            // Lives outside the timing loop, so its buffers are allocated once and the floor shows
            // the walk rather than the set-up.
            simdjson::ondemand::parser parser;
            for (auto _ : state) {
                uint64_t sum = raw::walkDocument(parser, doc->padded);
                benchmark::DoNotOptimize(sum);
            }
        });
        add(kTypedEncode, d.typedEncode);
        add(kToJson, [doc](benchmark::State &state) {
            const QJsonDocument json(doc->qjsonObject);
            for (auto _ : state) {
                QByteArray out = json.toJson(QJsonDocument::Compact);
                benchmark::DoNotOptimize(out);
            }
        });
        add(kDump, [doc](benchmark::State &state) {
            for (auto _ : state) {
                // Without an indent argument dump() writes compact text, which matches the Compact
                // format used for toJson.
                std::string out = doc->nlohmannValue.dump();
                benchmark::DoNotOptimize(out);
            }
        });
    }
}

// Console output as usual, and the time per iteration of every run kept for the summary.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    // Keeps per-iteration runs and skips aggregates such as means, which would otherwise overwrite
    // them under the same name. With repetitions the last run's time stays. The base class is
    // called at the end so that the usual table still appears.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times; // in each run's time unit (ns by default)
};

// Looks up the times by name, prints one row per document and writes the metrics. It must come
// after the run, as the reporter's map is empty before.
void printSummary(const RecordingReporter &reporter)
{
    auto time = [&](const Document &d, const char *kind) {
        // A benchmark that did not run, for instance because a filter left it out, yields 0 and is
        // recognised by that below.
        const auto it = reporter.times.find(benchName(d, kind));
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    std::printf("\nSummary (CPU ns per operation; ratios are speed-ups of the typed codec)\n");
    std::printf("%-15s %6s | %9s %9s %9s %9s | %9s %9s %9s | %8s %8s %8s %8s\n", "document", "bytes", "typed",
        "qjson", "nlohmann", "raw", "enc", "toJson", "dump", "dec/qjs", "dec/raw", "dec/nl", "enc/toJ");
    bool allMet = true;
    for (const Document &d : documents()) {
        const double typed = time(d, kTypedDecode), qjson = time(d, kQJsonDecode);
        const double nlohmann = time(d, kNlohmannDecode), raw = time(d, kRawWalk);
        const double enc = time(d, kTypedEncode), toJson = time(d, kToJson), dump = time(d, kDump);
        // Exactly the three times that are used as divisors, so a missing one cannot cause a
        // division by zero. A skipped document counts as missing the aims, since they were not
        // shown to hold.
        if (typed <= 0 || raw <= 0 || enc <= 0) {
            std::printf("%-15s (not run)\n", d.name.c_str());
            allMet = false;
            continue;
        }
        // The ratios point in different directions. With typed 1000, qjson 6000 and raw 800, this
        // one is 6.0 and should be high, while vsRaw is 1.25 and should be low.
        const double vsQJson = qjson / typed; // aim >= 5
        const double vsRaw = typed / raw; // aim <= 1.5 (typed is at most 1.5x the floor)
        // Printed for information; no aim depends on it.
        const double vsNlohmann = nlohmann / typed;
        const double vsToJson = toJson / enc; // aim >= 3
        // One miss on one document is enough: enc 500 against toJson 1400 gives 2.8, below 3.0,
        // and the final line then says "not all met". A contender that did not run has time 0, so
        // its ratio of 0 fails too.
        allMet = allMet && vsQJson >= 5.0 && vsRaw <= 1.5 && vsToJson >= 3.0;
        std::printf(
            "%-15s %6lld | %9.0f %9.0f %9.0f %9.0f | %9.0f %9.0f %9.0f | %7.1fx %7.2fx %7.1fx %7.1fx\n",
            d.name.c_str(), static_cast<long long>(d.text.size()), typed, qjson, nlohmann, raw, enc, toJson,
            dump, vsQJson, vsRaw, vsNlohmann, vsToJson);
        // Reached only by documents that passed the test above, so a partial run writes no figures
        // for the rest.
        const std::string key = d.name + "_";
        metric(key + "bytes", double(d.text.size()));
        metric(key + "decode_typed_ns", typed);
        metric(key + "decode_qjson_ns", qjson);
        metric(key + "decode_nlohmann_ns", nlohmann);
        metric(key + "decode_raw_ns", raw);
        metric(key + "encode_typed_ns", enc);
        metric(key + "encode_tojson_ns", toJson);
        metric(key + "encode_dump_ns", dump);
    }
    std::printf("Aims: decode >= 5.0x faster than QJsonDocument (dec/qjs), decode <= 1.5x the raw walk "
                "(dec/raw), encode >= 3.0x faster than toJson (enc/toJ): %s\n",
        allMet ? "all met" : "not all met");
}

} // namespace

int main(int argc, char **argv)
{
    // Comes first so that disagreeing readers stop the program before any benchmark is set up,
    // whatever filter the command line holds.
    buildDocuments();
    // Takes the library's own options out of argv; whatever remains is unknown, and the next test
    // ends the program on it.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Needs the finished document list, because the registered closures point into it.
    registerBenchmarks();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    return 0;
}
