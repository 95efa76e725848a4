// Encoding and decoding rules of envelopes and records.

#include "protocol/DataClass.h"
#include "protocol/EnvelopeDefaults.h"
#include "protocol/JsonHelper.h"
#include "protocol/ProtocolRecords.h"

#include <QtTest>

using namespace lumeno;

namespace {
// Builds the defaults of a user whose current and stored ids agree; 0 stands for nobody signed in.
// Country is left for the test to set, and the platform seen in encoded envelopes does not come
// from here.
EnvelopeDefaults signedIn(int userId)
{
    EnvelopeDefaults d;
    d.userId = userId;
    d.storedUserId = userId;
    d.language = QStringLiteral("FA");
    d.appName = QStringLiteral("LumenoGame2");
    d.market = QStringLiteral("GooglePlay");
    d.appVersion = 10.0f;
    return d;
}

QString encode(const DataClass &d)
{
    return JsonHelper::GetString(d).value_or(QStringLiteral("<none>"));
}
} // namespace

// Compares encoded text exactly, so key order, omitted keys and number format are all part of what
// is checked. Envelopes take their starting values from the EnvelopeDefaultsScope alive when they
// are constructed, and that includes the envelopes the decoder constructs before it reads any key.
// Decoding comes in two forms with different failure rules: QString input gives an empty result
// and logs a warning for broken text, while QByteArray input throws JsonError. Most tests decode,
// encode again and compare.
class TestJsonHelper : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test does not run a slot ending in _data as a test; it calls it to build the rows for the
    // slot of the same name.
    void newEnvelope_data();
    void newEnvelope();
    void zeroFieldsAreOmitted();
    void decodeKeepsConstructedAccount();
    void objectKeyReadIntoExistingObject();
    void emptyObjectAndBrokenText();
    void nonAsciiTravelsRaw();
    void escapesOnlyWhatJsonNeeds();
    void bytesAsBase64();
    void recordShapes_data();
    void recordShapes();
    void nullRules_data();
    void nullRules();
    void badInput_data();
    void badInput();
    void deepNestingFailsCleanly();
    void largestBodyDecodes();
    void listsAndSets();
};

void TestJsonHelper::newEnvelope_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nobody signed in")
        << 0 << QString()
        << R"({"account":{},"appName":"LumenoGame2","appVersion":10.0,"platform":"Android","language":"FA","market":"GooglePlay","apiVersion":1})";
    // Compared with the row above, a nonzero id appears inside account and country gains a key; an
    // id of 0 leaves account as an empty object, not absent.
    QTest::newRow("signed in, country known")
        << 42 << QStringLiteral("IR")
        << R"({"account":{"id":42},"appName":"LumenoGame2","appVersion":10.0,"platform":"Android","language":"FA","market":"GooglePlay","country":"IR","apiVersion":1})";
}

void TestJsonHelper::newEnvelope()
{
    QFETCH(int, userId);
    QFETCH(QString, country);
    QFETCH(QString, expected);
    auto defaults = signedIn(userId);
    defaults.country = country;
    // Must be in place before DataClass() is constructed on the next line, since the constructor
    // picks the defaults up.
    EnvelopeDefaultsScope scope(defaults);
    QCOMPARE(encode(DataClass()), expected);
}

void TestJsonHelper::zeroFieldsAreOmitted()
{
    EnvelopeDefaultsScope scope(signedIn(0));
    DataClass withZeroSub;
    withZeroSub.request = 1009;
    withZeroSub.subRequest = 0;
    QVERIFY(!encode(withZeroSub).contains(QLatin1String("subRequest")));

    // The wheel-of-fortune requests carry sub-request 0, so they read as a plain authentication.
    DataClass plain;
    plain.request = 1009;
    QCOMPARE(encode(withZeroSub), encode(plain));

    AccountData a;
    a.phoneNumber = 0;
    QCOMPARE(*JsonHelper::GetString(a), QStringLiteral("{}"));
    // Above the 32-bit range, so the number has to be held and written as a 64-bit integer.
    a.phoneNumber = 9123456789LL;
    QCOMPARE(*JsonHelper::GetString(a), QStringLiteral(R"({"phoneNumber":9123456789})"));
}

void TestJsonHelper::decodeKeepsConstructedAccount()
{
    EnvelopeDefaultsScope scope(signedIn(77));
    // The reply names no account, yet the decoded envelope has one with id 77: decoding fills in a
    // constructed object and leaves fields without a key as they were.
    auto reply = JsonHelper::GetObject<DataClass>(QStringLiteral(R"({"response":100})"));
    QVERIFY(reply);
    QCOMPARE(reply->response, 100);
    QVERIFY(reply->account);
    QCOMPARE(reply->account->id, 77);
    QCOMPARE(reply->account->coins, 0);
}

void TestJsonHelper::objectKeyReadIntoExistingObject()
{
    EnvelopeDefaultsScope scope(signedIn(5));
    // The nested object is merged into the constructed account. Replacing that account with a new
    // one would lose id 5.
    auto reply = JsonHelper::GetObject<DataClass>(QStringLiteral(R"({"account":{"coins":30}})"));
    QVERIFY(reply);
    QCOMPARE(reply->account->id, 5); // kept from construction
    QCOMPARE(reply->account->coins, 30);
}

void TestJsonHelper::emptyObjectAndBrokenText()
{
    EnvelopeDefaultsScope scope(signedIn(3));
    auto fresh = JsonHelper::GetObject<DataClass>(QStringLiteral("{}"));
    QVERIFY(fresh);
    QCOMPARE(encode(*fresh), encode(DataClass()));

    // Has to be registered before the call that logs. Qt Test also fails the test if the warning
    // does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot decode"));
    QVERIFY(!JsonHelper::GetObject<DataClass>(QStringLiteral("[")));
    QVERIFY_THROWS_EXCEPTION(JsonError, JsonHelper::GetObject<DataClass>(QByteArray("[")));
    QVERIFY(!JsonHelper::GetObject<DataClass>(QString()));
    // A null byte array gives an empty result without throwing, unlike the broken text above and
    // the empty but non-null input in badInput.
    QVERIFY(!JsonHelper::GetObject<DataClass>(QByteArray()));
}

void TestJsonHelper::nonAsciiTravelsRaw()
{
    DataClass d;
    d.message = QStringLiteral("سلا");
    // Checks the literal itself: three letters, which become six bytes of UTF-8 below. A source
    // file read in the wrong encoding would show up here.
    QCOMPARE(d.message.size(), 3);
    const QByteArray utf8 = *JsonHelper::GetUtf8(d);
    QVERIFY(utf8.contains(QByteArray("\"message\":\"") + d.message.toUtf8() + '"'));
    QCOMPARE(d.message.toUtf8().size(), 6);
    QCOMPARE(JsonHelper::GetObject<DataClass>(utf8)->message, d.message);

    d.message = QStringLiteral("😀"); // outside the basic plane: one 4-byte sequence
    QCOMPARE(JsonHelper::GetObject<DataClass>(*JsonHelper::GetUtf8(d))->message, d.message);
}

void TestJsonHelper::escapesOnlyWhatJsonNeeds()
{
    Toast t;
    t.message = QStringLiteral("a\"b\\c\nd\te\x01/<>&'");
    QCOMPARE(*JsonHelper::GetString(t), QStringLiteral(R"({"message":"a\"b\\c\nd\te\u0001/<>&'"})"));
    QCOMPARE(JsonHelper::GetObject<Toast>(*JsonHelper::GetString(t))->message, t.message);
}

void TestJsonHelper::bytesAsBase64()
{
    FileClass f;
    // The first byte is zero, so code that treats the value as a C string would lose everything.
    // 16 bytes make 24 Base64 characters, the last two of them padding.
    f.md5 = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QString text = *JsonHelper::GetString(f);
    QCOMPARE(text, QStringLiteral(R"({"md5":"ABEiM0RVZneImaq7zN3u/w=="})"));
    auto back = JsonHelper::GetObject<FileClass>(text);
    QCOMPARE(back->md5.size(), 16);
    QCOMPARE(back->md5, f.md5);
}

// Each input is decoded into the named record and encoded again. The expected text follows the
// encoder's key order, which may differ from the input's.
void TestJsonHelper::recordShapes_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The unknown key holds a nested array and object, so the decoder must skip a whole value, not
    // just one token, and leave it out of the output.
    QTest::newRow("friend reads account keys and status")
        << "Friend" << R"({"id":4,"gamerTag":"neda","coins":9,"status":3,"unknown":[1,{"x":2}]})"
        << R"({"id":4,"gamerTag":"neda","coins":9,"status":3})";
    QTest::newRow("permission set drops repeats")
        << "AccountData" << R"({"permissions":["ADMIN","ADMIN","MODERATOR"]})"
        << R"({"permissions":["ADMIN","MODERATOR"]})";
    QTest::newRow("grid row by row")
        << "GameSettings" << R"({"gameMatrix":[[1,2],[3,4]]})" << R"({"gameMatrix":[[1,2],[3,4]]})";
    // The entries come back sorted by key, bomb before hint, whatever their order in the input.
    QTest::newRow("map as object")
        << "GameSettings" << R"({"powerUpPrice":{"hint":20,"bomb":5}})" << R"({"powerUpPrice":{"bomb":5,"hint":20}})";
    QTest::newRow("game record has one gameRequest key")
        << "DB_Data" << R"({"gameRequest":1,"currentTurn":2,"message":"m","fillRow":3})"
        << R"({"gameRequest":1,"message":"m","fillRow":3,"currentTurn":2})";
    // A float field is written with a fraction even when whole, so 10 becomes 10.0, while the
    // integer coins stays 5.
    QTest::newRow("whole float keeps a fraction")
        << "Product" << R"({"price":10,"coins":5})" << R"({"coins":5,"price":10.0})";
    // Shortest-digit formatting can give 1e+07 here; the output must be plain digits followed by
    // .0.
    QTest::newRow("whole float too long for the shortest digits")
        << "Product" << R"({"price":10000000})" << R"({"price":10000000.0})";
    QTest::newRow("negative whole float in exponent form")
        << "Product" << R"({"price":-2e9})" << R"({"price":-2000000000.0})";
    // Must be formatted as a float: widened to double first, it would print as
    // 0.10000000149011612.
    QTest::newRow("fraction float") << "Product" << R"({"price":0.1})" << R"({"price":0.1})";
    QTest::newRow("duplicate keys: last wins") << "Toast" << R"({"message":"a","message":"b"})" << R"({"message":"b"})";
    // Empty and null strings differ: an empty one keeps its key, a null one is left out.
    QTest::newRow("empty string is present") << "Toast" << R"({"message":""})" << R"({"message":""})";
    // Zeros are dropped only as fields; dropping them in a list would shift the later elements.
    QTest::newRow("zeros in a list stay") << "GameSettings" << R"({"ids":[0,0,-1]})" << R"({"ids":[0,0,-1]})";
    QTest::newRow("escaped key") << "Toast" << R"({"mess\u0061ge":"x"})" << R"({"message":"x"})";
    QTest::newRow("64-bit integer") << "Lottery" << R"({"finishTime":1766000000000})" << R"({"finishTime":1766000000000})";
}

template <class T>
static QString roundTrip(const QString &input)
{
    auto v = JsonHelper::GetObject<T>(input);
    return v ? JsonHelper::GetString(*v).value_or(QString()) : QStringLiteral("<none>");
}

void TestJsonHelper::recordShapes()
{
    QFETCH(QString, record);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // A record name without a branch below leaves this empty, and the comparison then fails.
    QString got;
    if (record == "Friend")
        got = roundTrip<Friend>(input);
    else if (record == "AccountData")
        got = roundTrip<AccountData>(input);
    else if (record == "GameSettings")
        got = roundTrip<GameSettings>(input);
    else if (record == "DB_Data")
        got = roundTrip<DB_Data>(input);
    else if (record == "Product")
        got = roundTrip<Product>(input);
    else if (record == "Toast")
        got = roundTrip<Toast>(input);
    else if (record == "Lottery")
        got = roundTrip<Lottery>(input);
    QCOMPARE(got, expected);
}

// Null clears a string, list or record, but has no meaning for an integer, float or boolean, and
// there the whole decode fails.
void TestJsonHelper::nullRules_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null string is absent") << R"({"message":null})" << true << R"({"account":{},"apiVersion":1})";
    // Null removes even the account made at construction: the key is gone, where the other rows
    // keep an empty object.
    QTest::newRow("null record is absent") << R"({"account":null})" << true << R"({"apiVersion":1})";
    QTest::newRow("null list is absent") << R"({"teamA":null})" << true << R"({"account":{},"apiVersion":1})";
    QTest::newRow("null integer is undecodable") << R"({"request":null})" << false << QString();
    QTest::newRow("null float is undecodable") << R"({"appVersion":null})" << false << QString();
    QTest::newRow("null boolean is undecodable") << R"({"product":{"isActive":null}})" << false << QString();
}

void TestJsonHelper::nullRules()
{
    QFETCH(QString, input);
    QFETCH(bool, decodes);
    QFETCH(QString, expected);
    // Empty defaults keep the expected texts short. The braces matter: with parentheses in their
    // place this line would declare a function.
    EnvelopeDefaultsScope scope(EnvelopeDefaults{});
    if (!decodes)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot decode"));
    auto v = JsonHelper::GetObject<DataClass>(input);
    QCOMPARE(bool(v), decodes);
    if (v) {
        // Platform is filled in even with empty defaults; setting it to null drops its key, so the
        // expected texts need not name it.
        v->platform = QString();
        QCOMPARE(encode(*v), expected);
    }
}

void TestJsonHelper::badInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("invalid UTF-8") << QByteArray("{\"message\":\"\xff\xfe\"}");
    // 0xd8 opens a two-byte sequence, but a quote follows where the second byte belongs.
    QTest::newRow("truncated UTF-8") << QByteArray("{\"message\":\"\xd8\"}");
    QTest::newRow("string where an integer belongs") << QByteArray(R"({"request":"1009"})");
    QTest::newRow("fraction where an integer belongs") << QByteArray(R"({"request":1.5})");
    // 2^31, one above the largest int; the next row is one below the smallest, so a decoder that
    // narrows without a range check fails on both.
    QTest::newRow("integer above 32 bits") << QByteArray(R"({"request":2147483648})");
    QTest::newRow("integer below 32 bits") << QByteArray(R"({"request":-2147483649})");
    // 2^63, one above the largest signed 64-bit value.
    QTest::newRow("integer above 64 bits") << QByteArray(R"({"lottery":{"finishTime":9223372036854775808}})");
    // Fits a double but not a float, whose largest value is about 3.4e38, so the range must be
    // checked for the field's own type.
    QTest::newRow("float out of range") << QByteArray(R"({"appVersion":1e40})");
    QTest::newRow("invalid Base64") << QByteArray(R"({"file":{"md5":"@@@@"}})");
    // Valid characters, but three of them without padding do not fill a group of four.
    QTest::newRow("Base64 of wrong length") << QByteArray(R"({"file":{"md5":"AAA"}})");
    QTest::newRow("array where an object belongs") << QByteArray(R"({"account":[]})");
    QTest::newRow("object where a list belongs") << QByteArray(R"({"products":{}})");
    QTest::newRow("boolean as number") << QByteArray(R"({"product":{"isActive":1}})");
    QTest::newRow("unterminated object") << QByteArray(R"({"request":1)");
    // The first object is complete and valid; the decoder must still go on to the end of the input
    // and reject what follows.
    QTest::newRow("trailing content") << QByteArray(R"({"request":1} {})");
    QTest::newRow("not JSON") << QByteArray("hello");
    QTest::newRow("empty") << QByteArray("");
}

void TestJsonHelper::badInput()
{
    QFETCH(QByteArray, input);
    QVERIFY_THROWS_EXCEPTION(JsonError, JsonHelper::GetObject<DataClass>(input));
}

void TestJsonHelper::deepNestingFailsCleanly()
{
    // Accounts nest through their friendship; a hostile text must not exhaust the stack.
    QByteArray deep;
    const int levels = 100000;
    for (int i = 0; i < levels; ++i)
        deep += "{\"friendship\":";
    // The text is well formed, with one closing brace for each opening one, and at about 1.5 MB it
    // is below the largest frame body. Depth is the only ground for rejecting it.
    deep += "{}";
    deep += QByteArray(levels, '}');
    QVERIFY_THROWS_EXCEPTION(JsonError, JsonHelper::GetObject<AccountData>(deep));

    QByteArray shallow;
    // Twenty levels must still decode, so a depth limit cannot be set lower than that.
    for (int i = 0; i < 20; ++i)
        shallow += "{\"friendship\":";
    shallow += "{\"id\":1}" + QByteArray(20, '}');
    auto ok = JsonHelper::GetObject<AccountData>(shallow);
    QVERIFY(ok);
    // Points into the chain owned by ok and steps inwards 20 times, to show that the innermost
    // value arrived and not just that decoding succeeded.
    const AccountData *a = &*ok;
    for (int i = 0; i < 20; ++i)
        a = a->friendship.get();
    QCOMPARE(a->id, 1);
}

void TestJsonHelper::largestBodyDecodes()
{
    DataClass d;
    // 10485760 is the largest body length a frame prefix accepts. Each x is one byte, and the 64
    // held back make room for the braces and the other keys; the size check below fails if those
    // outgrow it.
    d.message = QString(10485760 - 64, QLatin1Char('x'));
    QByteArray bytes = *JsonHelper::GetUtf8(d);
    QVERIFY(bytes.size() <= 10485760);
    QCOMPARE(JsonHelper::GetObject<DataClass>(bytes)->message.size(), d.message.size());
}

void TestJsonHelper::listsAndSets()
{
    const QByteArray text(R"([{"id":1,"name":"a"},{"id":2}])");
    const auto products = JsonHelper::GetList<Product>(text);
    QCOMPARE(products.size(), 2);
    QCOMPARE(products[1].id, 2);
    // The QByteArray form returns the container itself, while the QString form on the next line
    // wraps it in a result that may be empty, hence the arrow. Repeats collapse in both.
    QCOMPARE(JsonHelper::GetSet<QString>(QByteArray(R"(["a","b","a"])")).size(), 2);
    QCOMPARE(JsonHelper::GetSet<int>(QStringLiteral("[1,1,2]"))->size(), 2);
    // The first element is valid, but a list that breaks off must throw, not return the part
    // already read.
    QVERIFY_THROWS_EXCEPTION(JsonError, JsonHelper::GetList<int>(QByteArray("[1,")));
}

QTEST_GUILESS_MAIN(TestJsonHelper)
#include "tst_jsonhelper.moc"
