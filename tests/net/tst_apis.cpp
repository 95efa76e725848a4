// The request catalogue: what each operation puts on the wire (plain and credential forms,
// records set from new values), what the mapped operations return, the pipeline messages and
// the two pipeline openers.

#include "FakeServer.h"
#include "NetTestSupport.h"

#include "net/APIs.h"
#include "net/CredentialSource.h"
#include "net/DataTransportDriver.h"
#include "net/DeviceDescription.h"
#include "net/TransportDriver.h"
#include "protocol/Codes.h"
#include "protocol/EnvelopeDefaults.h"
#include "protocol/JsonHelper.h"
#include "protocol/Service.h"

#include <QtTest>

#include <map>

using namespace lumeno;
using namespace lumeno::test;

namespace {

// Sends the catalogue's operations to a local frame server and compares the recorded bodies with
// literal JSON, then checks how replies are mapped to return values and how the pipeline is
// opened, used and closed. The server's handler appends a request to m_received and answers with
// m_reply, both under m_mutex because it runs on a connection thread. The flag below decides
// whether the credential source yields an account, so a test sets it before it starts an
// operation. init() restores the flag, the reply, the timings and the environment before each test
// function and data row. The pipeline tests start servers of their own and point serverPort at
// them.
bool g_credentialStored = true;

// These values reappear literally in kPlainTail and in the expected rows, so a change here has to
// be made there too. The float 10.0f is expected on the wire as 10.0, not 10.
EnvelopeDefaults testDefaults()
{
    EnvelopeDefaults d;
    d.userId = 7;
    d.storedUserId = 7;
    d.language = QStringLiteral("EN");
    d.appName = QStringLiteral("LumenoGame2");
    d.market = QStringLiteral("GooglePlay");
    d.country = QStringLiteral("IR");
    d.appVersion = 10.0f;
    return d;
}

// What the credential store yields: the stored envelope refreshed, or a new one.
DataClass storedCredential()
{
    // An envelope without an account stands for an empty store. The rows with credentialStored
    // false expect a request without credential and userID in that case.
    if (!g_credentialStored)
        return DataClass {};
    // Language FA and version 3.0 differ from the defaults on purpose of the check: the expected
    // bodies carry EN and 10.0, so a stored value that leaks through makes the comparison fail.
    // The dereference relies on this literal being parseable.
    DataClass d = *JsonHelper::GetObject<DataClass>(
        QStringLiteral(R"({"account":{"id":7,"credential":"c-7"},"language":"FA","appVersion":3.0})"));
    // Without this refresh the envelope would keep the stored FA and 3.0 instead of the values
    // from testDefaults().
    d.SetData();
    return d;
}

// The same device shows up differently in two requests. The entrance row expects the model as
// brand, the application id as packageName and Android as platform; the client information row
// expects the model as model and Debian 12 as platform.
DeviceDescription testDevice()
{
    DeviceDescription d;
    d.applicationId = QStringLiteral("com.lumeno.game");
    d.appName = QStringLiteral("LumenoGame2");
    d.model = QStringLiteral("Pixel");
    d.operatingSystem = QStringLiteral("Debian 12");
    d.market = QStringLiteral("GooglePlay");
    d.language = QStringLiteral("EN");
    d.appVersion = 10;
    return d;
}

// Awaits the operation to its end and drops the result, so that operations with different result
// types all fit the one Run signature. The task is taken by value, which keeps it alive in this
// coroutine's frame while it is suspended.
template <class T> QCoro::Task<> discard(QCoro::Task<T> task)
{
    co_await task;
}

using Run = std::function<QCoro::Task<>()>;

// Maps the operation column of requestOnTheWire_data() to a call with fixed arguments. Building
// the map sends nothing; a request starts when the entry is invoked. A row whose name has no entry
// makes at() throw std::out_of_range.
const std::map<QString, Run> &operations()
{
    static const std::map<QString, Run> ops = {
        { "GetEntrancePermission", [] { return discard(APIs::GetEntrancePermission()); } },
        { "AuthenticateUser", [] { return discard(APIs::AuthenticateUser("ali", "pw")); } },
        { "registerGuestUser", [] { return discard(APIs::registerGuestUser()); } },
        { "AuthenticateSession", [] { return discard(APIs::AuthenticateSession()); } },
        { "sendClientInfo", [] { return discard(APIs::sendClientInfo()); } },
        { "SetPassword", [] { return discard(APIs::SetPassword("new")); } },
        { "SetPhoneNumber(0)", [] { return discard(APIs::SetPhoneNumber(0)); } },
        { "SetPhoneNumber", [] { return discard(APIs::SetPhoneNumber(989121234567)); } },
        { "completeProfileInfo", [] { return discard(APIs::completeProfileInfo("ali", "pw", 30, 1)); } },
        { "getProfileData", [] { return discard(APIs::getProfileData(42)); } },
        { "getProfilePictureHash", [] { return discard(APIs::getProfilePictureHash(42)); } },
        { "getProfilePictureBytes", [] { return discard(APIs::getProfilePictureBytes(42)); } },
        { "uploadProfilePicture",
            [] { return discard(APIs::uploadProfilePicture(QByteArray("\x01\x02\x03", 3))); } },
        { "processInstantLogin", [] { return discard(APIs::processInstantLogin("guest")); } },
        { "getProfileHash", [] { return discard(APIs::getProfileHash(42)); } },
        { "getGamesEntryFee", [] { return discard(APIs::getGamesEntryFee("DotsAndBoxes")); } },
        { "getLotteryPrizes", [] { return discard(APIs::getLotteryPrizes(5)); } },
        { "getStoreProducts", [] { return discard(APIs::getStoreProducts()); } },
        { "downloadAsset", [] { return discard(APIs::downloadAsset("frame.png")); } },
        { "getLeaguePrizes", [] { return discard(APIs::getLeaguePrizes(4)); } },
        { "GetFriendsList", [] { return discard(APIs::GetFriendsList()); } },
        { "addFriendship", [] { return discard(APIs::addFriendship(9)); } },
        { "acceptFriendship", [] { return discard(APIs::acceptFriendship(9)); } },
        { "removeFriendship", [] { return discard(APIs::removeFriendship(9)); } },
        { "blockUser", [] { return discard(APIs::blockUser(9)); } },
        { "unblockUser", [] { return discard(APIs::unblockUser(9)); } },
        { "rejectFriendship", [] { return discard(APIs::rejectFriendship(9)); } },
        { "warnUser", [] { return discard(APIs::warnUser(9, "spam")); } },
        { "kickUser", [] { return discard(APIs::kickUser(9, "flood")); } },
        { "muteUser", [] { return discard(APIs::muteUser(9, "rude")); } },
        { "PurchaseWithCoins", [] { return discard(APIs::PurchaseWithCoins("cups_5")); } },
        { "reportVideoAd", [] { return discard(APIs::reportVideoAd("Internal", "ad-1")); } },
        { "claimPrize", [] { return discard(APIs::claimPrize(3)); } },
        { "setPrizeContactInfo", [] { return discard(APIs::setPrizeContactInfo(3, "0912", "post")); } },
        { "buyLeagueTicket", [] { return discard(APIs::buyLeagueTicket(4)); } },
        { "getWheelOfFortune", [] { return discard(APIs::getWheelOfFortune()); } },
    };
    return ops;
}

// The common end of a plain envelope, including the closing brace, so a row has to put its own
// fields in front of it. Bodies are compared as bytes, which makes the field order here part of
// the expectation.
const QByteArray kPlainTail
    = R"("appName":"LumenoGame2","appVersion":10.0,"platform":"Android","language":"EN","market":"GooglePlay","country":"IR","apiVersion":1})";
// The account as storedCredential() yields it. Rows that insert a record behind the account search
// for its ending, the text "c-7"} and a comma.
const QByteArray kCredentialAccount = R"("account":{"id":7,"credential":"c-7"})";
// Puts userID in front of the plain tail. It is built from kPlainTail during start-up, so it must
// stay below it: objects in one source file are initialized in the order of their definitions.
const QByteArray kCredentialTail = R"("userID":7,)" + kPlainTail;

} // namespace

// Owns the shared server and the sources that the services point to. Both have to outlast the
// exchanges, so they are members and are taken down in cleanupTestCase().
class TestAPIs : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> m_server;
    // Guards m_received and m_reply, which the test thread and the server's connection threads
    // both use.
    std::mutex m_mutex;
    // Collects bodies over the whole run; init() leaves it alone, and lastRequest() looks at the
    // newest entry.
    QList<QByteArray> m_received;
    QByteArray m_reply;

    // Returns a copy made under the lock, or an empty array when no frame has been recorded. Call
    // it after the operation has finished: the handler records the body before it replies, so a
    // received reply means the body is already here.
    QByteArray lastRequest()
    {
        std::lock_guard lock(m_mutex);
        return m_received.isEmpty() ? QByteArray() : m_received.last();
    }

    // The shared state and the credential store as these tests set them.
    struct Sources : EnvelopeDefaultsSource, DeviceDescriptionSource, CredentialSource
    {
        EnvelopeDefaults envelopeDefaults() override { return testDefaults(); }
        DeviceDescription deviceDescription() override { return testDevice(); }
        // Reads g_credentialStored at the time of the call, so a test can change the flag after
        // the source was installed.
        DataClass loadCredentials() override { return storedCredential(); }
    } m_sources;

private slots:
    // Runs once, before the first init(), which already needs the server's port. The sources are
    // installed before any request can ask for them.
    void initTestCase()
    {
        installTestEnvironment();
        Service<EnvelopeDefaultsSource>::install(&m_sources);
        Service<CredentialSource>::install(&m_sources);
        Service<DeviceDescriptionSource>::install(&m_sources);
        // Handles one exchange per connection: one frame in, at most one out. The pipeline tests
        // cannot use this server, because they send several frames over the same connection.
        m_server = std::make_unique<FakeServer>([this](FakeConnection &c) {
            const std::optional<QByteArray> body = c.readFrame();
            QByteArray reply;
            {
                std::lock_guard lock(m_mutex);
                // readFrame() gives no value when the peer closes or stays silent; such a
                // connection leaves no entry in m_received.
                if (body)
                    m_received << *body;
                // The reply is copied under the lock and written after it is released, so a slow
                // socket write does not block the test thread in lastRequest() or init().
                reply = m_reply;
            }
            // An empty m_reply means that nothing is written, which is how the "no reply" rows of
            // mappedResults_data() get their missing answer.
            if (!reply.isEmpty())
                c.writeFrame(reply);
        });
    }

    // QtTest calls this before each test function and again before each data row, so whatever a
    // row changes in the environment, the flag or the reply does not reach the next one.
    void init()
    {
        useShortTimings();
        TransportDriver::resetLinkState();
        environment() = NetEnvironment {};
        environment().debug = true;
        // Points back at the shared server, since the pipeline tests leave the port of their own
        // local server here.
        environment().serverPort = m_server->port();
        // The HTTP address leads to a port without a listener, so an answer that arrives in these
        // tests came through the frame server.
        environment().serverLink = QStringLiteral("http://127.0.0.1:%1/v1/").arg(FakeServer::closedPort());
        g_credentialStored = true;
        std::lock_guard lock(m_mutex);
        // The default reply is a bare success, enough for the rows that look at the request alone.
        m_reply = R"({"response":100})";
    }

    void cleanupTestCase()
    {
        // The server goes first because its threads use m_mutex, m_received and m_reply. Those
        // members are declared after m_server and would be destroyed before it if this were left
        // to the destructor.
        m_server.reset();
        // The services hold plain pointers to m_sources, which ends with this object, so they are
        // cleared here.
        Service<CredentialSource>::install(nullptr);
        Service<EnvelopeDefaultsSource>::install(nullptr);
        Service<DeviceDescriptionSource>::install(nullptr);
    }

    void requestOnTheWire_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("credentialStored");
        QTest::addColumn<QByteArray>("expected");

        // Builds a plain body with the account in front. The middle part has to end with a comma,
        // as kPlainTail starts directly with a field.
        auto plain = [](const QByteArray &middle) { return R"({"account":{"id":7},)" + middle + kPlainTail; };
        // Builds a body of request 1009 with a sub-request. The text in before goes between
        // subRequest and account, the text in afterAccount behind the account, and both have to
        // start with a comma. For example, cred(1020) gives request 1009, subRequest 1020, the
        // account with c-7, userID 7 and the plain tail.
        auto cred = [](int sub, const QByteArray &before = {}, const QByteArray &afterAccount = {},
                        const QByteArray &account = kCredentialAccount) {
            return R"({"request":1009,"subRequest":)" + QByteArray::number(sub) + before + "," + account
                + afterAccount + "," + kCredentialTail;
        };

        // The version is written as the integer 10 inside the client record and as 10.0 in the
        // envelope around it, because one comes from the device description and the other from the
        // defaults.
        QTest::newRow("entrance: credential envelope, 1062, device")
            << "GetEntrancePermission" << true
            << R"({"request":1062,"client":{"appName":"LumenoGame2","appVersion":10,"platform":"Android","language":"EN","market":"GooglePlay","brand":"Pixel","packageName":"com.lumeno.game"},)"
                + kCredentialAccount + "," + kCredentialTail;
        // The account holds just the tag and the password: neither id 7 nor a userID is expected,
        // although a credential is stored.
        QTest::newRow("password sign-in sends no id")
            << "AuthenticateUser" << true
            << R"({"request":1008,"account":{"gamerTag":"ali","password":"pw"},)" + kPlainTail;
        // plain() puts the account first, but this request has its number first, so the
        // replacement swaps the two. The search text must match exactly, or the expected body
        // keeps the wrong order.
        QTest::newRow("guest registration") << "registerGuestUser" << true
                                            << plain(R"("request":1063,)")
                                                   .replace(R"({"account":{"id":7},"request":1063,)",
                                                       R"({"request":1063,"account":{"id":7},)");
        QTest::newRow("session") << "AuthenticateSession" << true
                                 << R"({"request":1009,)" + kCredentialAccount + "," + kCredentialTail;
        QTest::newRow("client information")
            << "sendClientInfo" << true
            << cred(1053,
                   R"(,"client":{"appName":"LumenoGame2","appVersion":10,"platform":"Debian 12","language":"EN","market":"GooglePlay","model":"Pixel"})");
        // The password is expected between id and credential, so the whole account is passed
        // instead of the usual one.
        QTest::newRow("password") << "SetPassword" << true
                                  << cred(1015, {}, {},
                                         R"("account":{"id":7,"password":"new","credential":"c-7"})");
        // Number 0 leaves phoneNumber out altogether, which makes the body the same as a bare
        // cred(1020).
        QTest::newRow("phone number 0 is not sent") << "SetPhoneNumber(0)" << true << cred(1020);
        // 989121234567 is larger than 4294967295, the largest unsigned 32-bit value, so a narrower
        // type anywhere on the way would change the digits.
        QTest::newRow("phone number is 64-bit")
            << "SetPhoneNumber" << true
            << cred(1020, {}, {}, R"("account":{"id":7,"credential":"c-7","phoneNumber":989121234567})");
        QTest::newRow("completion carries tag, password, age and sex")
            << "completeProfileInfo" << true
            << cred(1064, {}, R"(,"profile":{"sex":1,"age":30})",
                   R"("account":{"id":7,"gamerTag":"ali","password":"pw","credential":"c-7"})");
        // The player asked about is sent in a record of its own in front of the request, while the
        // account stays that of the signed-in user.
        QTest::newRow("profile data")
            << "getProfileData" << true
            << R"({"player":{"id":42},"request":1009,"subRequest":1018,"lowerSubRequest":1,)"
                + kCredentialAccount + "," + kCredentialTail;
        // Here the account itself names player 42. The profile hash row below uses the same
        // request and sub-request numbers but sends 42 as player and keeps account 7.
        QTest::newRow("picture hash is plain, account replaced")
            << "getProfilePictureHash" << true
            << R"({"request":1018,"subRequest":4,"account":{"id":42},)" + kPlainTail;
        QTest::newRow("picture bytes")
            << "getProfilePictureBytes" << true
            << R"({"request":1018,"subRequest":3,"account":{"id":42},)" + kPlainTail;
        // The bytes 01 02 03 are AQID in base64. The file record follows apiVersion, so the tail
        // is spelled out: kPlainTail already contains the brace that closes the object.
        QTest::newRow("picture upload")
            << "uploadProfilePicture" << true
            << R"({"request":1009,"subRequest":1019,"lowerSubRequest":3,)" + kCredentialAccount
                + R"(,"userID":7,"appName":"LumenoGame2","appVersion":10.0,"platform":"Android","language":"EN","market":"GooglePlay","country":"IR","apiVersion":1,"file":{"base64":"AQID"}})";
        QTest::newRow("instant login") << "processInstantLogin" << true
                                       << R"({"request":1010,"account":{"gamerTag":"guest"},)" + kPlainTail;
        QTest::newRow("profile hash by player")
            << "getProfileHash" << true
            << R"({"player":{"id":42},"request":1018,"subRequest":4,"account":{"id":7},)" + kPlainTail;
        // gameName sits between appName and appVersion, inside the common tail, so this body is
        // written out in full.
        QTest::newRow("entry fee")
            << "getGamesEntryFee" << true
            << QByteArray(
                   R"({"request":1054,"account":{"id":7},"appName":"LumenoGame2","gameName":"DotsAndBoxes","appVersion":10.0,"platform":"Android","language":"EN","market":"GooglePlay","country":"IR","apiVersion":1})");
        QTest::newRow("lottery prizes")
            << "getLotteryPrizes" << true
            << R"({"request":20001,"account":{"id":7},"lottery":{"id":5},)" + kPlainTail;
        QTest::newRow("catalogue under the credential: it marks what the player holds")
            << "getStoreProducts" << true << cred(40000);
        // Without a credential the number 40000 moves from subRequest to request. The replacement
        // puts it in front of the account, as in the guest registration row.
        QTest::newRow("catalogue without an account goes plain")
            << "getStoreProducts" << false << plain(R"("request":40000,)").replace(
                   R"({"account":{"id":7},"request":40000,)", R"({"request":40000,"account":{"id":7},)");
        QTest::newRow("asset download")
            << "downloadAsset" << true
            << R"({"request":1042,"account":{"id":7},"asset":{"name":"frame.png"},)" + kPlainTail;
        QTest::newRow("league prizes")
            << "getLeaguePrizes" << true
            << R"({"request":30003,"account":{"id":7},"league":{"id":4},)" + kPlainTail;
        QTest::newRow("friends") << "GetFriendsList" << true << cred(50000);
        // Inserts the friend record behind the account by replacing the account's ending, which
        // occurs once in the body. friendship(50001) therefore has the friend with id 9 between
        // the account and userID 7.
        auto friendship
            = [&](int sub) { return cred(sub).replace(R"("c-7"},)", R"("c-7"},"friend":{"id":9},)"); };
        QTest::newRow("friendship") << "addFriendship" << true << friendship(50001);
        QTest::newRow("friendship accepted") << "acceptFriendship" << true << friendship(50002);
        QTest::newRow("friendship removed") << "removeFriendship" << true << friendship(50003);
        QTest::newRow("player blocked") << "blockUser" << true << friendship(50004);
        QTest::newRow("player unblocked") << "unblockUser" << true << friendship(50005);
        QTest::newRow("friendship rejected") << "rejectFriendship" << true << friendship(50006);
        // Two ids appear in the moderation bodies: 9 inside the report is the player reported, 7
        // further on is the sender.
        QTest::newRow("moderation report")
            << "warnUser" << true
            << cred(1033, R"(,"report":{"appName":"LumenoGame2","userID":9,"payload":"spam"})");
        QTest::newRow("moderation kick")
            << "kickUser" << true
            << cred(1026, R"(,"report":{"appName":"LumenoGame2","userID":9,"payload":"flood"})");
        QTest::newRow("moderation mute")
            << "muteUser" << true
            << cred(1034, R"(,"report":{"appName":"LumenoGame2","userID":9,"payload":"rude"})");
        QTest::newRow("coin purchase")
            << "PurchaseWithCoins" << true << cred(1116, R"(,"product":{"sku":"cups_5"})");
        QTest::newRow("video ad") << "reportVideoAd" << true
                                  << cred(1057).replace(
                                         R"("c-7"},)", R"("c-7"},"ad":{"provider":"Internal","id":"ad-1"},)");
        // The prize is nested in a lottery record. The contact row below adds the contact as
        // payload and the delivery text as description to the same prize.
        QTest::newRow("prize claim") << "claimPrize" << true
                                     << cred(20005).replace(
                                            R"("c-7"},)", R"("c-7"},"lottery":{"prize":{"id":3}},)");
        QTest::newRow("prize contact")
            << "setPrizeContactInfo" << true
            << cred(20006).replace(R"("c-7"},)",
                   R"("c-7"},"lottery":{"prize":{"id":3,"payload":"0912","description":"post"}},)");
        QTest::newRow("league ticket")
            << "buyLeagueTicket" << true << cred(30002).replace(R"("c-7"},)", R"("c-7"},"league":{"id":4},)");
        // The expected body equals that of the session row, with no sub-request to tell the two
        // apart.
        QTest::newRow("wheel of fortune reads as a session")
            << "getWheelOfFortune" << true
            << R"({"request":1009,)" + kCredentialAccount + "," + kCredentialTail;
        // The request stays 1009 with its sub-request, but the account shrinks to the id and the
        // tail is the plain one.
        QTest::newRow("no stored credential: no credential, no userID")
            << "GetFriendsList" << false
            << R"({"request":1009,"subRequest":50000,"account":{"id":7},)" + kPlainTail;
    }
    void requestOnTheWire()
    {
        QFETCH(QString, operation);
        QFETCH(bool, credentialStored);
        QFETCH(QByteArray, expected);
        // Set before the operation starts, because the credential source reads the flag when the
        // operation asks for it.
        g_credentialStored = credentialStored;
        // Runs an event loop until the coroutine has finished, so the request is recorded by the
        // time it is compared.
        QCoro::waitFor(operations().at(operation)());
        QCOMPARE(lastRequest(), expected);
    }

    // Results are written as text so that one column covers every type: bytes as hex, flags as
    // true or false, and none for an optional without a value.
    void mappedResults_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("reply"); // empty: the server closes without a reply
        QTest::addColumn<QString>("result");

        QTest::newRow("picture bytes decoded")
            << "bytes" << QByteArray(R"({"response":100,"file":{"base64":"AQID"}})") << "010203";
        // A present but empty array would print as an empty string, so none proves that the
        // optional itself has no value.
        QTest::newRow("picture without base64: none, not empty")
            << "bytes" << QByteArray(R"({"response":100,"file":{"name":"a"}})") << "none";
        QTest::newRow("picture, no reply") << "bytes" << QByteArray() << "none";
        // The 24 base64 characters decode to the 16 bytes 00 to 0f, the length of an MD5 hash.
        QTest::newRow("hash bytes") << "hash"
                                    << QByteArray(
                                           R"({"response":100,"file":{"md5":"AAECAwQFBgcICQoLDA0ODw=="}})")
                                    << "000102030405060708090a0b0c0d0e0f";
        QTest::newRow("hash without file") << "hash" << QByteArray(R"({"response":100})") << "none";
        QTest::newRow("asset bytes") << "asset" << QByteArray(R"({"response":100,"asset":{"base64":"/w=="}})")
                                     << "ff";
        QTest::newRow("asset without base64")
            << "asset" << QByteArray(R"({"response":100,"asset":{"name":"x"}})") << "none";
        QTest::newRow("catalogue list")
            << "catalogue" << QByteArray(R"({"response":100,"assets":[{"name":"a"},{"name":"b"}]})") << "a,b";
        QTest::newRow("catalogue, no reply") << "catalogue" << QByteArray() << "none";
        QTest::newRow("warn succeeded") << "warn" << QByteArray(R"({"response":100})") << "true";
        // A refusal and a missing reply both come back as false; the caller cannot tell them apart
        // from the flag.
        QTest::newRow("warn refused") << "warn" << QByteArray(R"({"response":-100})") << "false";
        QTest::newRow("warn, no reply") << "warn" << QByteArray() << "false";
        QTest::newRow("mute") << "mute" << QByteArray(R"({"response":100})") << "true";
        QTest::newRow("kick refused") << "kick" << QByteArray(R"({"response":-100})") << "false";
        QTest::newRow("name set") << "name" << QByteArray(R"({"response":100})") << "true";
        QTest::newRow("profile record")
            << "profile" << QByteArray(R"({"response":100,"player":{"id":42,"gamerTag":"sara"}})")
            << "42 sara";
        QTest::newRow("profile, no reply") << "profile" << QByteArray() << "none";
    }
    void mappedResults()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, reply);
        {
            // Replaces the default reply from init() before the request goes out; the handler
            // picks it up when the frame arrives.
            std::lock_guard lock(m_mutex);
            m_reply = reply;
        }
        auto bytes = [](const std::optional<QByteArray> &b) {
            return b ? QString::fromLatin1(b->toHex()) : QStringLiteral("none");
        };
        auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
        // Stays empty when a row names an operation that no branch knows. No row expects an empty
        // result, so such a row fails.
        QString result;
        if (operation == "bytes")
            result = bytes(QCoro::waitFor(APIs::getProfilePictureBytes(42)));
        else if (operation == "hash")
            result = bytes(QCoro::waitFor(APIs::getProfilePictureHash(42)));
        else if (operation == "asset")
            result = bytes(QCoro::waitFor(APIs::downloadAsset("x")));
        else if (operation == "warn")
            result = flag(QCoro::waitFor(APIs::warnUser(9, "r")));
        else if (operation == "mute")
            result = flag(QCoro::waitFor(APIs::muteUser(9, "r")));
        else if (operation == "kick")
            result = flag(QCoro::waitFor(APIs::kickUser(9, "r")));
        else if (operation == "name")
            result = flag(QCoro::waitFor(APIs::setName("n")));
        else if (operation == "catalogue") {
            const List<Asset> assets = QCoro::waitFor(APIs::getAssetsCatalog());
            QStringList names;
            for (const Asset &a : assets.value_or(QList<Asset>()))
                names << a.name;
            // The list is an optional too, so a missing catalogue gives none and would differ from
            // an empty one, which gives an empty string.
            result = assets ? names.join(',') : QStringLiteral("none");
        } else if (operation == "profile") {
            const std::optional<AccountData> player = QCoro::waitFor(APIs::getProfileData(42));
            result = player ? QStringLiteral("%1 %2").arg(player->id).arg(player->gamerTag)
                            : QStringLiteral("none");
        }
        QTEST(result, "result");
    }

    // Sends the five pipeline messages over one connection and checks their order and bytes.
    void pipelineMessages()
    {
        // This server keeps reading until the peer closes, so all frames of the connection end up
        // in frames().
        FakeServer pipe([](FakeConnection &c) { c.readFramesUntilClosed(); });
        environment().serverPort = pipe.port();
        DataTransportDriver::SetupNetwork(DataClass {});
        // The pipeline opens in the background, so the messages wait until it reports a
        // connection.
        QVERIFY(waitUntil([] { return DataTransportDriver::IsConnected(); }));
        APIs::BroadcastGameReadyMessage();
        APIs::BroadcastLobbyReadyMessage();
        APIs::broadcastChatMessage(QStringLiteral("hi"));
        APIs::broadcastMessage(QStringLiteral("سلام"));
        APIs::broadcastPellian();
        // Follows the messages at once: the wait for six frames below also checks that messages
        // accepted before the disconnect still reach the server.
        DataTransportDriver::Disconnect();
        const auto connection = pipe.connection(0);
        QVERIFY(connection);
        QVERIFY(waitUntil([&] { return connection->frames().size() == 6; }));
        // Six frames arrive: the one that opens the pipeline and the five messages. The first is
        // skipped, so frames[0] is the game-ready message.
        const QList<QByteArray> frames = connection->frames().mid(1);
        const QByteArray tail = R"("account":{"id":7},)" + kPlainTail;
        QCOMPARE(frames[0], R"({"gameRequest":101,)" + tail);
        QCOMPARE(frames[1], R"({"gameRequest":104,)" + tail);
        QCOMPARE(frames[2], R"({"gameRequest":100,"message":"hi",)" + tail);
        // This message goes out without account and envelope fields, and with its text both inside
        // newMessage and at the top level. The non-Latin text also checks the UTF-8 encoding.
        QCOMPARE(frames[3],
            QStringLiteral(R"({"gameRequest":100,"newMessage":{"message":"سلام"},"message":"سلام"})")
                .toUtf8());
        QCOMPARE(frames[4], R"({"gameRequest":103,)" + tail);
        // Waits for the pipeline's readers to end before the local server goes out of scope and
        // the next test opens a pipeline.
        QVERIFY(waitUntil([] { return DataTransportDriver::RunningReaders() == 0; }));
    }

    // Opens the pipeline through both openers and reads the handshake each one sends. Two servers
    // are used so that the port alone tells which opener a connection belongs to.
    void openersUseTheirOwnThread()
    {
        FakeServer first([](FakeConnection &c) { c.readFramesUntilClosed(); });
        FakeServer league([](FakeConnection &c) { c.readFramesUntilClosed(); });
        environment().serverPort = first.port();
        APIs::startChatRoom();
        QVERIFY(waitUntil([] { return DataTransportDriver::IsConnected(); }));
        const auto chat = first.connection(0);
        QVERIFY(waitUntil([&] { return chat->frames().size() == 1; }));
        // The first frame shows that the opener loaded the stored credential itself: it carries
        // c-7 with the session request and the chat room's sub-request.
        const auto handshake = JsonHelper::GetObject<DataClass>(chat->frames().at(0));
        QCOMPARE(handshake->request, Codes::REQUEST_AUTHENTICATE_SESSION);
        QCOMPARE(handshake->subRequest, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER);
        QCOMPARE(handshake->account->credential, QStringLiteral("c-7"));

        // The league opener closes the open pipeline before it opens its own.
        environment().serverPort = league.port();
        APIs::playInLeague();
        QVERIFY(chat->waitForPeerClose(2000));
        const auto leagueConnection = league.connection(0);
        QVERIFY(leagueConnection);
        QVERIFY(waitUntil([&] { return leagueConnection->frames().size() == 1; }));
        QCOMPARE(JsonHelper::GetObject<DataClass>(leagueConnection->frames().at(0))->subRequest,
            Codes::REQUEST_PLAY_IN_LEAGUE);
        // The handshake can reach the server before this side reports the connection, so the test
        // waits for that state before it disconnects.
        QVERIFY(waitUntil([] { return DataTransportDriver::IsConnected(); }));
        DataTransportDriver::Disconnect();
        QVERIFY(waitUntil([] { return DataTransportDriver::RunningReaders() == 0; }));
    }
};

// Creates a QCoreApplication without a GUI, which is enough for the event loop that
// QCoro::waitFor() and waitUntil() run.
QTEST_GUILESS_MAIN(TestAPIs)
#include "tst_apis.moc"
