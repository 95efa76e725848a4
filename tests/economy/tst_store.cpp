// The store: how each product row is bound, the grid waiting for the catalogue, buying with
// coins, and the rewarded-video waterfall with the in-house video.

#include "../menu/RecordingCuePlayer.h"
#include "economy/common/EconomyRequests.h"
#include "economy/store/InterfaceLayers.h"
#include "economy/store/StoreListController.h"
#include "platform/Analytics.h"
#include "protocol/Codes.h"
#include "protocol/FrameClock.h"
#include "protocol/Service.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/MessageDialog.h"
#include "shell/dialogs/Toast.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorosignal.h>

using namespace lumeno;
using L = LocalizationManager;
using A = SharedResources::Audio;
using platform::ResourceEvent;
using platform::ResourceFlow;
using Action = StoreListItem::Action;

namespace {

// The sku is the category followed by the tier, so ticket and 2 give "ticket2", the text the
// purchase log shows. An empty name is a case of its own for cup packs, and active marks a pass
// the player already holds.
Product product(
    const QString &category, int tier, int coins, float price, const QString &name = {}, bool active = false)
{
    Product p;
    p.category = category;
    p.tier = tier;
    p.coins = coins;
    p.price = price;
    p.name = name;
    p.sku = category + QString::number(tier);
    p.isActive = active;
    return p;
}

// A bare success. Tests add products, an ad or a message to it where a request needs more.
DataClass ok()
{
    DataClass d;
    d.response = Codes::RESPONSE_OK;
    return d;
}

// Works on its own copy of the reply, so it can wrap ok() directly. The same ad fields serve three
// requests: the provider in the availability reply, the link in the in-house video's reply and the
// reward in the report's reply.
DataClass withAd(DataClass d, const QString &provider, const QString &link = {}, int reward = 0)
{
    AdData ad;
    ad.provider = provider;
    ad.link = link;
    ad.reward = reward;
    d.ad = ad;
    return d;
}

// Opens when the test says so.
class Gate : public QObject
{
    Q_OBJECT
signals:
    // cupPurchaseRefreshesBeforeTheToast holds the account refresh on this signal and emits it
    // once it has checked what must not have happened yet.
    void opened();
};

// The server as the store sees it: scripted replies, every request written down.
class ScriptedServer : public EconomyRequests
{
public:
    // Each request is written before its reply is given, so the order of entries is the order of
    // the calls. The account refresh writes two entries, one at its start and one at its end.
    QStringList log;
    Reply purchaseReply;
    Reply availabilityReply;
    Reply internalReply;
    Reply reportReply;
    Reply catalogueReply;
    // Not owned: the gate lives in the test that sets it, and init puts this back to null through
    // the fresh server.
    Gate *refreshGate = nullptr; // the account refresh waits for it when set
    // Taken at the moment the refresh begins, since a check made afterwards could not tell which
    // of the two came first.
    bool toastAtRefresh = false;
    // Signed out by default, so opening the page sends nothing and the log starts with the request
    // under test. signedInPageAsksForTheCatalogueAgain turns it on to get the catalogue request.
    bool loggedIn = false;

    QCoro::Task<Reply> PurchaseWithCoins(QString sku) override
    {
        log << QStringLiteral("purchase ") + sku;
        co_return purchaseReply;
    }
    QCoro::Task<Reply> getVideoAdAvailability() override
    {
        log << QStringLiteral("availability");
        co_return availabilityReply;
    }
    QCoro::Task<Reply> GetInternalVideoAd() override
    {
        log << QStringLiteral("internal");
        co_return internalReply;
    }
    QCoro::Task<Reply> reportVideoAd(QString provider, QString adID) override
    {
        // The tests expect "no_id" as the second part, the id the store sends along with the
        // provider.
        log << QStringLiteral("report %1 %2").arg(provider, adID);
        co_return reportReply;
    }
    QCoro::Task<> RefreshAccountInfo() override
    {
        log << QStringLiteral("refresh");
        toastAtRefresh = SharedResources::Toast::dialogGo()->showing();
        // Without a gate the refresh finishes inside the call. With one, the coroutine stops here
        // and control returns to the test, with "refresh" in the log and "refreshed" not yet.
        if (refreshGate)
            co_await qCoro(refreshGate, &Gate::opened);
        log << QStringLiteral("refreshed");
    }
    bool IsLoggedIn() override { return loggedIn; }
    QCoro::Task<Reply> getStoreProducts() override
    {
        log << QStringLiteral("catalogue");
        Reply answer = catalogueReply;
        co_return answer;
    }
    QCoro::Task<Reply> getCurrentRunningLottery() override { co_return std::nullopt; }
    QCoro::Task<Reply> getUserTickets(int) override { co_return std::nullopt; }
    QCoro::Task<Reply> getUserLotteries() override { co_return std::nullopt; }
};

// Keeps the order of hiding and showing, so a video that ran must leave exactly false, then true,
// and one that never started leaves nothing.
class RecordingLayers : public InterfaceLayers
{
public:
    void setVisible(bool visible) override { changes.append(visible); }
    QList<bool> changes;
};

} // namespace

// Each test makes its own StoreListController over shared fakes and acts as the user, the server
// and the video player in turn. Replies are ready at once, so a purchase or a video request has
// run to its end when the call returns, unless a gate holds the refresh. FrameClock steps are
// needed just where the grid waits for the catalogue. Dialogs, toast, products and the current
// page are global, and init resets them.
class TestStore : public QObject
{
    Q_OBJECT

    ScriptedServer server;
    RecordingLayers layers;
    platform::RecordingAnalytics analytics;
    // Made in initTestCase and not together with the test object. The tests read from it whether
    // the background music is playing.
    std::unique_ptr<test::RecordingCues> cues;
    // The cues' preferences: sound and music on.
    struct AllOn : CuePreferences
    {
        bool GetBoolPrefs(const QString &) override { return true; }
    } cuePrefs;

    QString toastText() const { return SharedResources::Toast::dialogGo()->text(); }
    bool toastShowing() const { return SharedResources::Toast::dialogGo()->showing(); }

private slots:
    void initTestCase()
    {
        Service<EconomyRequests>::install(&server);
        Service<InterfaceLayers>::install(&layers);
        platform::Analytics::setInstance(&analytics);
        cues = std::make_unique<test::RecordingCues>();
        Service<CuePreferences>::install(&cuePrefs);
        // The path part matters: internalVideoWatchedToTheEnd checks that a link starting with a
        // slash replaces it.
        Config::SERVER_LINK = QStringLiteral("http://127.0.0.1:8080/v1/");
    }
    // The installed objects are members of this test object, so their pointers are withdrawn
    // before it goes.
    void cleanupTestCase()
    {
        Service<EconomyRequests>::install(nullptr);
        Service<InterfaceLayers>::install(nullptr);
        platform::Analytics::setInstance(nullptr);
        Service<CuePreferences>::install(nullptr);
    }
    void init()
    {
        L::LoadLocalizedText(QStringLiteral("EN"));
        SharedData::UserData::Language = QStringLiteral("EN");
        Config::MARKET_NAME = QStringLiteral("GooglePlay");
        // The wait for the catalogue goes on while this is the current page, so a test that
        // expects the grid to fill depends on it.
        SharedResources::CURRENT_PAGE = Config::PAGE_STORE;
        DialogKit::install();
        DialogKit::hideAllForTests();
        SharedResources::Toast::dialogGo()->reset();
        // The object stays where it is and the installed pointer with it, while log, replies, gate
        // and sign-in return to their defaults.
        server = ScriptedServer {};
        layers.changes.clear();
        analytics.events.clear();
        // Clearing comes first and the music is then marked as playing, so a test can see a video
        // stop it and start it again.
        cues->clear();
        (*cues)[A::BackgroundMusic].playing = true;
        // The list is static and outlives a controller. Left filled, it would give
        // gridWaitsForTheCatalogue a grid at once.
        SharedData::Store::Products.clear();
    }

    // The picture is the short key, not the full path, and an empty one means that the row sets
    // none. The action travels as an int, which is why the rows convert the enum.
    void rows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("market");
        QTest::addColumn<Product>("p");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("premium");
        QTest::addColumn<int>("action");

        // The two packs differ in nothing but the name, so any difference between their rows comes
        // from it.
        const Product cups = product(QStringLiteral("ticket"), 2, 3, 50.0f, QStringLiteral("3 cups"));
        const Product cupsNoName = product(QStringLiteral("ticket"), 2, 3, 50.0f);
        const int buy = int(Action::PurchaseTicket);
        // With a name, the pack is priced in coins, and the title is built from its coins value of
        // 3 and not from the name "3 cups".
        QTest::newRow("cup pack with a name") << "EN"
                                              << "Bazaar" << cups << "coinTire_0_2"
                                              << "3 Coffee"
                                              << "50 Coins" << false << buy;
        QTest::newRow("cup pack in Persian")
            << "FA"
            << "Bazaar" << cups << "coinTire_0_2" << QStringLiteral("فنجون ۳") << QStringLiteral("50 سکه")
            << false << buy;
        // Without a name, the title is empty and the price takes the currency of the market: Toman
        // for Bazaar and Myket, the dollar sign for AppStore and GooglePlay.
        QTest::newRow("cup pack without a name keeps the money form")
            << "EN"
            << "Bazaar" << cupsNoName << "coinTire_0_2"
            << ""
            << "50 Toman" << false << buy;
        QTest::newRow("money form in Persian") << "FA"
                                               << "Myket" << cupsNoName << "coinTire_0_2"
                                               << "" << QStringLiteral("50 تومان") << false << buy;
        // The language is Persian and the sign is still the dollar, so for these markets the
        // market alone decides.
        QTest::newRow("dollar markets") << "FA"
                                        << "AppStore" << cupsNoName << "coinTire_0_2"
                                        << ""
                                        << "50 $" << false << buy;
        // Cup pictures are numbered against the tiers: tier 1 takes coinTire_0_3, tier 2 takes
        // coinTire_0_2 and tier 3 takes coinTire_0_1.
        QTest::newRow("smallest cup pack")
            << "EN"
            << "GooglePlay" << product(QStringLiteral("ticket"), 1, 3, 30.0f) << "coinTire_0_3"
            << ""
            << "30 $" << false << buy;
        QTest::newRow("largest cup pack")
            << "EN"
            << "GooglePlay" << product(QStringLiteral("ticket"), 3, 25, 200.0f) << "coinTire_0_1"
            << ""
            << "200 $" << false << buy;
        // Tier 4 has no picture, but the row can still be bought: the action depends on the
        // category and not on the tier.
        QTest::newRow("cup pack of an unknown tier")
            << "EN"
            << "GooglePlay" << product(QStringLiteral("ticket"), 4, 40, 300.0f) << ""
            << ""
            << "300 $" << false << buy;
        // Coin packs use the tier itself as the picture's number, here up to 10. Their title is
        // the amount of coins, whatever the name says.
        QTest::newRow("coin pack tier 10")
            << "EN"
            << "GooglePlay" << product(QStringLiteral("product"), 10, 10000, 12.99f, QStringLiteral("x"))
            << "coinTire10"
            << "10000 Coins"
            << "12.99 $" << false << int(Action::None);
        QTest::newRow("coin pack tier 11: the template's picture, a tap does nothing")
            << "EN"
            << "GooglePlay" << product(QStringLiteral("product"), 11, 500, 0.99f, QStringLiteral("x")) << ""
            << "500 Coins"
            << "0.99 $" << false << int(Action::None);
        // The title has Persian digits while the price keeps Latin ones, so the two texts are
        // formatted in different ways.
        QTest::newRow("coin pack in Persian")
            << "FA"
            << "Bazaar" << product(QStringLiteral("product"), 1, 500, 20000.0f, QStringLiteral("x"))
            << "coinTire1" << QStringLiteral("سکه ۵۰۰") << QStringLiteral("20000 تومان") << false
            << int(Action::None);
        // The shortest form of ten million would be 1e+07, which must not reach the player.
        // Fractions such as 12.99 in an earlier row still have to come out without extra digits.
        QTest::newRow("a price too long for the shortest digits stays in plain digits")
            << "EN"
            << "Bazaar" << product(QStringLiteral("product"), 1, 500000, 10000000.0f, QStringLiteral("x"))
            << "coinTire1"
            << "500000 Coins"
            << "10000000 Toman" << false << int(Action::None);
        QTest::newRow("video row is free")
            << "EN"
            << "GooglePlay" << product(QStringLiteral("video_ad"), 1, 10, 0.0f, QStringLiteral("x"))
            << "videoAdSprite"
            << "10 Coins"
            << "Free" << false << int(Action::VideoAd);
        QTest::newRow("video row in Persian")
            << "FA"
            << "GooglePlay" << product(QStringLiteral("video_ad"), 1, 10, 0.0f, QStringLiteral("x"))
            << "videoAdSprite" << QStringLiteral("سکه ۱۰") << QStringLiteral("رایگان") << false
            << int(Action::VideoAd);
        // The price text ends with a space, which the cup pack's "50 Coins" does not have, so the
        // comparison depends on it.
        QTest::newRow("premium not held")
            << "EN"
            << "GooglePlay" << product(QStringLiteral("subscription"), 1, 500, 500.0f, QStringLiteral("x"))
            << "premiumSprite"
            << "Premium"
            << "500 Coins " << true << int(Action::PurchasePremium);
        // Holding the pass changes the price text and nothing else: the picture, the title and the
        // action stay as they were.
        QTest::newRow("premium held")
            << "EN"
            << "GooglePlay"
            << product(QStringLiteral("subscription"), 1, 500, 500.0f, QStringLiteral("x"), true)
            << "premiumSprite"
            << "Premium"
            << "Unsubscribe" << true << int(Action::PurchasePremium);
        QTest::newRow("premium in Persian")
            << "FA"
            << "GooglePlay" << product(QStringLiteral("subscription"), 1, 500, 500.0f, QStringLiteral("x"))
            << "premiumSprite" << QStringLiteral("اشتراک ويژه") << QStringLiteral("500 سکه ") << true
            << int(Action::PurchasePremium);
        // An unknown category still gets its price in money, but no title, picture or action, even
        // though the product has coins.
        QTest::newRow("unknown category")
            << "EN"
            << "GooglePlay" << product(QStringLiteral("sticker"), 1, 5, 1.5f, QStringLiteral("x")) << ""
            << ""
            << "1.5 $" << false << int(Action::None);
    }
    // BindRow needs no controller and no grid: product, language and market go in and a finished
    // row comes out. The language is loaded as well, because the words come from the localization
    // tables.
    void rows()
    {
        QFETCH(QString, language);
        QFETCH(QString, market);
        QFETCH(Product, p);
        QFETCH(QString, picture);
        QFETCH(QString, title);
        QFETCH(QString, price);
        QFETCH(bool, premium);
        QFETCH(int, action);
        L::LoadLocalizedText(language);
        const StoreListItem item = StoreListController::BindRow(p, language, market);
        QCOMPARE(item.picture(), picture);
        QCOMPARE(item.title(), title);
        QCOMPARE(item.price(), price);
        QCOMPARE(item.background() == StoreListItem::Background::Premium, premium);
        QCOMPARE(int(item.action()), action);
        // A title colour is set for subscriptions alone. For the others it must stay invalid,
        // which means that the row has no colour of its own.
        QCOMPARE(item.titleColor().isValid(), p.category == QLatin1String("subscription"));
        if (item.titleColor().isValid())
            QCOMPARE(item.titleColor(), QColor(QStringLiteral("#784F00")));
    }

    // The preferred provider moves to the front and the others follow in the order AdMob, Tapsell,
    // Internal, with no provider named twice. A key not among the three is added in front, which
    // makes four entries.
    void providers_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("none") << "" << QStringList { "AdMob", "Tapsell", "Internal" };
        QTest::newRow("internal first, no second internal")
            << "Internal" << QStringList { "Internal", "AdMob", "Tapsell" };
        QTest::newRow("network B first") << "Tapsell" << QStringList { "Tapsell", "AdMob", "Internal" };
        QTest::newRow("unknown key kept first")
            << "Other" << QStringList { "Other", "AdMob", "Tapsell", "Internal" };
    }
    void providers()
    {
        QFETCH(QString, preferred);
        QFETCH(QStringList, order);
        QCOMPARE(StoreListController::ProviderList(preferred), order);
    }

    // The page opens before there is a catalogue. It must go on loading through the first step,
    // then fill the grid by itself once products are there, with no further call from the page.
    void gridWaitsForTheCatalogue()
    {
        StoreListController store;
        store.componentComplete();
        QVERIFY(store.loading());
        FrameClock::instance().step(0.05);
        QVERIFY(store.loading());
        // Filled directly, as the store watches this shared list and asks the server for nothing
        // while signed out.
        SharedData::Store::Products = { product(QStringLiteral("video_ad"), 1, 10, 0.0f),
            product(QStringLiteral("ticket"), 2, 3, 50.0f) };
        FrameClock::instance().step(0.02);
        FrameClock::instance().step(0.02);
        QVERIFY(!store.loading());
        QCOMPARE(store.columns(), 3);
        QCOMPARE(store.rows()->rowCount(), 2);
        QCOMPARE(store.rows()->index(1).data(StoreRows::NameRole).toString(), QStringLiteral("product-1"));
        // The model turns the short picture key into a full resource path. The rows test, which
        // looks at BindRow, sees the key alone.
        QCOMPARE(store.rows()->index(1).data(StoreRows::PictureRole).toString(),
            QStringLiteral("qrc:/ui/economy/store/coinTire_0_2.svg"));
    }

    // The page changes before the products arrive. Products that come later must not be bound,
    // however many frames pass.
    void pollStopsWhenThePageIsLeft()
    {
        StoreListController store;
        store.componentComplete();
        SharedResources::CURRENT_PAGE = Config::PAGE_MAIN_MENU;
        SharedData::Store::Products = { product(QStringLiteral("ticket"), 2, 3, 50.0f) };
        FrameClock::instance().step(0.05);
        FrameClock::instance().step(0.05);
        QVERIFY(store.loading());
        QCOMPARE(store.rows()->rowCount(), 0);
    }

    // Checks the order of a purchase: question, request, account refresh, then toast and
    // analytics. The gate stops it in the middle, where nothing may yet tell the player that the
    // purchase is complete.
    void cupPurchaseRefreshesBeforeTheToast()
    {
        // Set before the page opens, so the grid is filled by componentComplete and row 0 can be
        // tapped without a frame step.
        SharedData::Store::Products
            = { product(QStringLiteral("ticket"), 2, 3, 50.0f, QStringLiteral("3 cups")) };
        StoreListController store;
        store.componentComplete();
        Gate gate;
        server.refreshGate = &gate;
        server.purchaseReply = ok();
        // A tap just asks. The question names the price of 50, and the log must stay empty until
        // the player confirms.
        store.tapRow(0);
        QVERIFY(SharedResources::yesOrNoDialog->IsShowing());
        QCOMPARE(SharedResources::yesOrNoDialog->title(),
            QStringLiteral("Do you want to purchase this item for 50 coins?"));
        QVERIFY(server.log.isEmpty());
        SharedResources::yesOrNoDialog->pressConfirm();
        // The purchase has been answered and the refresh has begun, but "refreshed" is missing
        // because the gate is still closed.
        QCOMPARE(server.log, (QStringList { "purchase ticket2", "refresh" }));
        QVERIFY(!server.toastAtRefresh);
        QVERIFY(!toastShowing());
        QVERIFY(analytics.events.isEmpty());
        emit gate.opened();
        // Lets the event loop deliver whatever the signal has queued, so the held coroutine can go
        // on to its end.
        QCoreApplication::processEvents();
        QCOMPARE(server.log.last(), QStringLiteral("refreshed"));
        QVERIFY(toastShowing());
        QCOMPARE(toastText(), QStringLiteral("You Received 3 Coffee"));
        // One purchase gives two events: 50 coins leave and 3 tickets come in. The first amount is
        // the product's price and the second is its coins value.
        QCOMPARE(analytics.events,
            (QList<ResourceEvent> { { ResourceFlow::Sink, "Coin", 50, "Exchange", "Ticket" },
                { ResourceFlow::Source, "Ticket", 3, "Exchange", "Coin" } }));
        // Sent before the waiting dialog would ever be needed: none is shown.
        QVERIFY(!SharedResources::waitingDialog->IsShowing());
    }

    void purchaseAnswers_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("response");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast"); // "" none
        // The response of 0 is not used here, since answered is false and no reply is made.
        QTest::newRow("no reply: nothing") << false << 0 << ""
                                           << "";
        QTest::newRow("refused with the server's words") << true << 101 << "Not enough coins"
                                                         << "Not enough coins";
        // The server gives no words, so the general ones are shown. The text in this column stands
        // for the localized sentence, which the test looks up before it compares.
        QTest::newRow("server failure") << true << Codes::RESPONSE_NOK << ""
                                        << "Something wrong happened!";
        // The same code as the row above but with a message, and the message wins.
        QTest::newRow("refused with a reason: the reason, not the general words")
            << true << Codes::RESPONSE_NOK << "You do not have enough coins."
            << "You do not have enough coins.";
    }
    // Calls PurchaseTicket directly, so no grid is needed. No case here is a success, so none may
    // refresh the account or send analytics; they differ in the toast alone.
    void purchaseAnswers()
    {
        QFETCH(bool, answered);
        QFETCH(int, response);
        QFETCH(QString, message);
        QFETCH(QString, toast);
        StoreListController store;
        if (answered) {
            DataClass d;
            d.response = response;
            d.message = message;
            // Left alone in the unanswered case, where the empty reply from init stands for a lost
            // connection.
            server.purchaseReply = d;
        }
        store.PurchaseTicket(product(QStringLiteral("ticket"), 2, 3, 50.0f));
        SharedResources::yesOrNoDialog->pressConfirm();
        QVERIFY(!server.log.contains(QStringLiteral("refresh")));
        QVERIFY(analytics.events.isEmpty());
        QCOMPARE(toastShowing(), !toast.isEmpty());
        if (!toast.isEmpty())
            QCOMPARE(toastText(),
                toast == QLatin1String("Something wrong happened!")
                    ? L::GetLocalizedValue(QStringLiteral("SomethingWrongHappened"))
                    : toast);
    }

    // Cancelling the question must end the purchase before any request is sent.
    void declinedPurchaseSendsNothing()
    {
        StoreListController store;
        store.PurchasePremium(product(QStringLiteral("subscription"), 1, 500, 500.0f));
        SharedResources::yesOrNoDialog->pressCancel();
        QVERIFY(server.log.isEmpty());
    }

    // Once bought, the pass reads as held: the catalogue is fetched again and the grid shows it.
    void premiumPurchase()
    {
        // Price and coins differ on purpose: the row and the question must both say 500, so a pass
        // is priced by its coins and not by its price of 400.
        const Product pass = product(QStringLiteral("subscription"), 1, 500, 400.0f, QStringLiteral("Pass"));
        SharedData::Store::Products = { pass };
        StoreListController store;
        store.componentComplete();
        QCOMPARE(store.rows()->index(0).data(StoreRows::PriceRole).toString(), QStringLiteral("500 Coins "));
        server.purchaseReply = ok();
        DataClass held = ok();
        // The same pass as the server lists it afterwards, now active. Its name is empty, which
        // does not matter for a subscription's row.
        held.products = QList<Product> { product(QStringLiteral("subscription"), 1, 500, 400.0f, {}, true) };
        server.catalogueReply = held;
        store.tapRow(0);
        QCOMPARE(SharedResources::yesOrNoDialog->title(),
            QStringLiteral("Do you want to purchase this item for 500 coins?"));
        SharedResources::yesOrNoDialog->pressConfirm();
        // The catalogue is asked for after the refresh has ended, and not before the purchase is
        // through.
        QCOMPARE(server.log, (QStringList { "purchase subscription1", "refresh", "refreshed", "catalogue" }));
        QCOMPARE(toastText(), L::GetLocalizedValue(QStringLiteral("PURCHASED_PREMIUM")));
        // The row is read from the same controller, so the open grid has to be bound again and not
        // just the shared list.
        QCOMPARE(store.rows()->index(0).data(StoreRows::PriceRole).toString(),
            L::GetLocalizedValue(QStringLiteral("Unsubscribe")));
        // The pass counts as one unit of Premium, whatever its tier or price, against the 500
        // coins paid.
        QCOMPARE(analytics.events,
            (QList<ResourceEvent> { { ResourceFlow::Sink, "Coin", 500, "Exchange", "Premium" },
                { ResourceFlow::Source, "Premium", 1, "Exchange", "Coin" } }));
    }

    // The catalogue the shell loaded before the account existed is replaced by one asked
    // under the player's credential when the page opens.
    void signedInPageAsksForTheCatalogueAgain()
    {
        // This is what makes opening the page send a request, even though a catalogue is already
        // present.
        server.loggedIn = true;
        // The stale state: the pass is listed as not held. Without the new request the row would
        // offer it for 500 coins.
        SharedData::Store::Products = { product(QStringLiteral("subscription"), 1, 500, 400.0f, QStringLiteral("Pass")) };
        DataClass held = ok();
        held.products = QList<Product> { product(QStringLiteral("subscription"), 1, 500, 400.0f, {}, true) };
        server.catalogueReply = held;
        StoreListController store;
        store.componentComplete();
        QCOMPARE(server.log, QStringList { "catalogue" });
        QCOMPARE(store.rows()->index(0).data(StoreRows::PriceRole).toString(),
            L::GetLocalizedValue(QStringLiteral("Unsubscribe")));
        // The shared list is replaced too, so a page opened later starts from the held pass.
        QVERIFY(SharedData::Store::Products.first().isActive);
    }

    // Without an answer there is no provider to begin with, so none is tried. The player gets the
    // connection toast, and neither dialog stays open.
    void availabilityWithoutReply()
    {
        StoreListController store;
        store.PrepareVideoAd();
        QCOMPARE(server.log, QStringList { "availability" });
        QCOMPARE(toastText(), L::GetLocalizedValue(QStringLiteral("NoConnectionPleaseTryAgain")));
        QVERIFY(!SharedResources::waitingDialog->IsShowing());
        QVERIFY(!SharedResources::messageDialog->IsShowing());
    }

    // The preference changes where the in-house video stands in the order: first, last, or last
    // behind an unknown key.
    void everyProviderFailing_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::newRow("server prefers the in-house video") << "Internal";
        QTest::newRow("no preference") << "";
        QTest::newRow("unknown provider") << "Elsewhere";
    }
    // Whatever the order, the in-house video is asked for once, and the player is told once, after
    // the last provider has failed.
    void everyProviderFailing()
    {
        QFETCH(QString, preferred);
        StoreListController store;
        server.availabilityReply = withAd(ok(), preferred);
        DataClass refused;
        refused.response = 101;
        server.internalReply = refused;
        // Counts how often the dialog's texts are set. A message for each failed provider would
        // give more than one, which a look at the open dialog could not show.
        QSignalSpy messages(SharedResources::messageDialog, &BaseDialog::textsChanged);
        store.PrepareVideoAd();
        QCOMPARE(server.log.count(QStringLiteral("internal")), 1);
        QCOMPARE(messages.count(), 1);
        QVERIFY(SharedResources::messageDialog->IsShowing());
        QCOMPARE(SharedResources::messageDialog->message(),
            L::GetLocalizedValue(QStringLiteral("NoVideoAdsAvailable")));
        QVERIFY(!SharedResources::waitingDialog->IsShowing());
        // No video started, so the music must not have been left stopped and the interface must
        // not have been touched.
        QVERIFY((*cues)[A::BackgroundMusic].playing);
        QVERIFY(layers.changes.isEmpty());
        QVERIFY(!server.log.join(' ').contains(QStringLiteral("report")));
    }

    // Goes through a whole reward: availability, link, start, end, report, refresh, analytics and
    // toast. The test plays the part of the video player by calling its three handlers itself.
    void internalVideoWatchedToTheEnd()
    {
        StoreListController store;
        QSignalSpy play(&store, &StoreListController::playRequested);
        server.availabilityReply = withAd(ok(), QStringLiteral("Internal"));
        // A link without a host. The store completes it from the configured server link.
        server.internalReply
            = withAd(ok(), QStringLiteral("Internal"), QStringLiteral("/media/store-ad.webm"));
        // The reward of 10 feeds the analytics event, while the message feeds the toast.
        // reportedVideoTellsWhatItGave covers a reply that has no message.
        DataClass reported = withAd(ok(), QStringLiteral("Internal"), {}, 10);
        reported.message = QStringLiteral("You earned 10 coins");
        server.reportReply = reported;
        store.PrepareVideoAd();
        QCOMPARE(server.log, (QStringList { "availability", "internal" }));
        QCOMPARE(play.count(), 1);
        QVERIFY(store.videoActive());
        // The leading slash makes the link start at the host's root, so the /v1/ of the server
        // link does not appear in it.
        QCOMPARE(store.videoSource(), QUrl(QStringLiteral("http://127.0.0.1:8080/media/store-ad.webm")));
        QVERIFY(!SharedResources::waitingDialog->IsShowing());
        // The music stops when the video is requested, before the player says it has started. The
        // interface stays until then.
        QVERIFY(!(*cues)[A::BackgroundMusic].playing);

        store.VideoPlayerStarted();
        QVERIFY(!store.interfaceVisible());
        QCOMPARE(layers.changes, QList<bool> { false });
        store.VideoPlayerStarted(); // heard once only
        QCOMPARE(layers.changes.size(), 1);

        // The end gives back the music and the interface, and then sends the report, whose reply
        // leads to the refresh.
        store.VideoPlayerFinished();
        QVERIFY((*cues)[A::BackgroundMusic].playing);
        QVERIFY(store.interfaceVisible());
        QVERIFY(!store.videoActive());
        QCOMPARE(layers.changes, (QList<bool> { false, true }));
        QCOMPARE(server.log,
            (QStringList { "availability", "internal", "report Internal no_id", "refresh", "refreshed" }));
        // One event is enough here: the coins are a gift, so nothing is paid for them.
        QCOMPARE(analytics.events,
            (QList<ResourceEvent> { { ResourceFlow::Source, "Coin", 10, "Reward", "VideoAd" } }));
        QVERIFY(!SharedResources::waitingDialog->IsShowing());
        QCOMPARE(toastText(), QStringLiteral("You earned 10 coins"));
        store.VideoPlayerFinished(); // the end is reported once
        QCOMPARE(server.log.count(QStringLiteral("report Internal no_id")), 1);
    }

    // A video that breaks off gives the interface and the music back as a finished one does, but
    // earns nothing: no report, no toast and no message.
    void internalVideoThatFailsRestoresTheInterface()
    {
        StoreListController store;
        server.availabilityReply = withAd(ok(), QStringLiteral("Internal"));
        server.internalReply
            = withAd(ok(), QStringLiteral("Internal"), QStringLiteral("http://127.0.0.1:1/none.webm"));
        store.PrepareVideoAd();
        // A link that already names its host is used unchanged.
        QCOMPARE(store.videoSource(), QUrl(QStringLiteral("http://127.0.0.1:1/none.webm")));
        store.VideoPlayerStarted();
        store.VideoPlayerError();
        QVERIFY(store.interfaceVisible());
        QVERIFY(!store.videoActive());
        QCOMPARE(layers.changes, (QList<bool> { false, true }));
        store.VideoPlayerFinished(); // no longer listened to
        QVERIFY(!server.log.join(' ').contains(QStringLiteral("report")));
        QVERIFY(!toastShowing());
        QVERIFY(!SharedResources::messageDialog->IsShowing());
        QVERIFY((*cues)[A::BackgroundMusic].playing);
    }

    // With no message in the reply, the toast is built from the reward of 10. ReportShownVideoAd
    // is called directly, so no video has to be played first.
    void reportedVideoTellsWhatItGave()
    {
        StoreListController store;
        server.reportReply = withAd(ok(), QStringLiteral("Tapsell"), {}, 10);
        store.ReportShownVideoAd(QStringLiteral("Tapsell"));
        QCOMPARE(server.log, (QStringList { "report Tapsell no_id", "refresh", "refreshed" }));
        QVERIFY(toastShowing());
        QCOMPARE(toastText(), QStringLiteral("You Won 10 Coins!"));
    }

    // A lost report ends there. The account is not refreshed and no coins are counted in
    // analytics, because the server has not confirmed the reward.
    void reportWithoutReply()
    {
        StoreListController store;
        store.ReportShownVideoAd(QStringLiteral("Tapsell"));
        QCOMPARE(server.log, QStringList { "report Tapsell no_id" });
        QVERIFY(!SharedResources::waitingDialog->IsShowing());
        QCOMPARE(toastText(), L::GetLocalizedValue(QStringLiteral("NoConnectionPleaseTryAgain")));
        QVERIFY(analytics.events.isEmpty());
    }
};

// The moc include below also covers Gate, whose signal needs generated code just as the test class
// does.
QTEST_MAIN(TestStore)
#include "tst_store.moc"
