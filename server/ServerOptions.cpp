#include "ServerOptions.h"

#include "protocol/GameCatalogue.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace lumeno::server {

namespace {
// Persian digits for the default product names.
QString persianNumber(int n)
{
    QString out = QString::number(n);
    for (QChar &c : out)
        c = QChar(0x06F0 + c.digitValue());
    return out;
}
} // namespace

QString LocalizedText::stored() const
{
    if (en == fa)
        return en;
    QJsonObject o;
    o.insert(QStringLiteral("en"), en);
    o.insert(QStringLiteral("fa"), fa);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

LocalizedText LocalizedText::fromStored(const QString &column)
{
    if (!column.startsWith(QLatin1String("{\"en\":")))
        return LocalizedText(column);
    const QJsonObject o = QJsonDocument::fromJson(column.toUtf8()).object();
    if (o.isEmpty())
        return LocalizedText(column);
    return { o.value(QStringLiteral("en")).toString(), o.value(QStringLiteral("fa")).toString() };
}

QMap<QString, int> ServerOptions::defaultEntryFees()
{
    QMap<QString, int> fees;
    for (const GameInfo &game : GameCatalogue::all())
        fees.insert(game.keyString(), game.entryFee);
    return fees;
}

QMap<QString, int> ServerOptions::defaultDecidingMovePauses()
{
    return {
        { QStringLiteral("TapFast"), 1000 }, // the last number found lights up
        { QStringLiteral("DotsAndBoxes"), 1800 }, // the last line blinks for 1.4 s, then its box fills
        { QStringLiteral("BattleBrains"), 2000 }, // the winner runs onto the finish and its star shows
        { QStringLiteral("Connect4"), 2000 }, // the last disc falls into place, the winning line turns green
        { QStringLiteral("Mensch"), 1500 }, // the winning path is drawn before; a moment to see the last pawn home
        { QStringLiteral("QuizWars"), 0 }, // the last question's right option has had its own time
    };
}

QList<ProductOffer> ServerOptions::defaultProducts()
{
    QList<ProductOffer> products {
        { QStringLiteral("video_coins"), { QStringLiteral("Free coins"), QStringLiteral("سکه رایگان") },
            QStringLiteral("video_ad"), 1, 0, 0 },
    };
    const int cupPacks[][2] = { { 3, 30 }, { 10, 90 }, { 25, 200 } };
    int tier = 0;
    for (const auto &pack : cupPacks) {
        products.append({ QStringLiteral("cups_%1").arg(pack[0]),
            { QStringLiteral("%1 cups").arg(pack[0]),
                QStringLiteral("%1 فنجان").arg(persianNumber(pack[0])) },
            QStringLiteral("ticket"), ++tier, pack[0], double(pack[1]) });
    }
    products.append(
        { QStringLiteral("premium_pass"), { QStringLiteral("Premium pass"), QStringLiteral("اشتراک ویژه") },
            QStringLiteral("subscription"), 1, 500, 500 });
    struct Pack
    {
        int coins;
        double price;
    };
    static constexpr Pack packs[]
        = { { 500, 0.99 }, { 1200, 1.99 }, { 2000, 2.99 }, { 3500, 4.99 }, { 6000, 7.99 }, { 8000, 9.99 },
              { 12000, 14.99 }, { 17000, 19.99 }, { 45000, 49.99 }, { 100000, 99.99 } };
    tier = 0;
    for (const Pack &pack : packs) {
        products.append({ QStringLiteral("coins_%1").arg(pack.coins),
            { QStringLiteral("%1 coins").arg(pack.coins),
                QStringLiteral("%1 سکه").arg(persianNumber(pack.coins)) },
            QStringLiteral("product"), ++tier, pack.coins, pack.price });
    }
    return products;
}

QList<PrizeOffer> ServerOptions::defaultPrizes()
{
    return {
        { { QStringLiteral("Wireless headphones"), QStringLiteral("هدفون بی‌سیم") },
            { QStringLiteral("First prize"), QStringLiteral("جایزه اول") } },
        { { QStringLiteral("Gift card"), QStringLiteral("کارت هدیه") },
            { QStringLiteral("Second prize"), QStringLiteral("جایزه دوم") } },
        { { QStringLiteral("Lumeno T-shirt"), QStringLiteral("تی‌شرت لومنو") },
            { QStringLiteral("Third prize"), QStringLiteral("جایزه سوم") } },
        { { QStringLiteral("500 coins"), QStringLiteral("۵۰۰ سکه") },
            { QStringLiteral("Fourth prize"), QStringLiteral("جایزه چهارم") } },
        { { QStringLiteral("10 coffee cups"), QStringLiteral("۱۰ فنجان قهوه") },
            { QStringLiteral("Fifth prize"), QStringLiteral("جایزه پنجم") } },
    };
}

} // namespace lumeno::server
