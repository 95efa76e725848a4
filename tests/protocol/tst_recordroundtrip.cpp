// Every field of every wire record survives encoding and decoding, and each record writes
// exactly one key per field.

#include "protocol/JsonCodec.h"
#include "protocol/JsonHelper.h"
#include "protocol/ProtocolRecords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace lumeno;

namespace {

// Gives every field a value that differs from its default, so every key is written.
struct Filler
{
    // Rises with each number or text filled, so such fields within a record differ and a mix-up
    // between two of them changes the encoded bytes.
    int counter = 0;
    int depth = 0;

    void operator()(int &v) { v = ++counter; }
    // Bit 40 is set so that a value cut to 32 bits on the way would be noticed.
    void operator()(qint64 &v) { v = (qint64(1) << 40) + ++counter; }
    // A half plus a small whole number is exact in binary, so the text form loses nothing.
    void operator()(float &v) { v = 0.5f + float(++counter); }
    void operator()(bool &v) { v = true; }
    // The Arabic letter needs UTF-8 and the quote needs escaping.
    void operator()(QString &v) { v = QStringLiteral("م\"%1").arg(++counter); }
    // A zero byte and 0xff cannot pass as plain text, so the bytes need a proper encoding.
    void operator()(QByteArray &v) { v = QByteArray::number(++counter) + '\0' + '\xff'; }
    void operator()(StringSet &v) { v = StringSet{QStringLiteral("ADMIN"), QStringLiteral("MODERATOR")}; }
    void operator()(QMap<QString, int> &v) { v = {{QStringLiteral("Total"), ++counter}, {QStringLiteral("x"), 0}}; }
    template <class T>
    void operator()(std::optional<T> &v)
    {
        (*this)(v.emplace());
    }
    template <class T>
    void operator()(QList<T> &v)
    {
        v.resize(2);
        for (T &item : v)
            (*this)(item);
    }
    template <class T>
    void operator()(Box<T> &v)
    {
        if (depth >= 2)
            return; // records nest recursively; two levels show the nesting works
        // Raised only while the boxed value is filled, so sibling boxes each get the same two
        // levels. Boxes directly in the tested record start at depth 0 and are always filled, as
        // the key count expects.
        ++depth;
        (*this)(v.emplace());
        --depth;
    }
    template <reflect::Record T>
    void operator()(T &record)
    {
        std::apply([&](const auto &...field) { ((*this)(record.*(field.member)), ...); }, T::lumenoFields());
    }
};

// Leaves out fields flagged as shadowed, so the result is the number of distinct keys to expect in
// the encoded object.
template <class T>
int uniqueKeyCount()
{
    using Table = json::RecordTable<T>;
    int n = 0;
    for (bool s : Table::shadowed)
        n += s ? 0 : 1;
    return n;
}

struct Case
{
    const char *name;
    void (*run)();
};

// Compares encoded bytes rather than records, so a record type needs no equality operator. A field
// lost in decoding is absent from the second encoding and breaks the match.
template <class T>
void roundTrip()
{
    T original{};
    Filler{}(original);
    const QByteArray first = JsonHelper::GetUtf8(original).value();
    const QJsonObject obj = QJsonDocument::fromJson(first).object();
    // Output that does not parse also yields an empty object, so the raw bytes are shown as the
    // failure message.
    QVERIFY2(!obj.isEmpty(), first.constData());
    QCOMPARE(obj.size(), uniqueKeyCount<T>());

    const auto decoded = JsonHelper::GetObject<T>(first);
    QVERIFY(decoded.has_value());
    QCOMPARE(JsonHelper::GetUtf8(*decoded).value(), first);

    // A fresh record writes only what its construction sets.
    const QByteArray fresh = JsonHelper::GetUtf8(T{}).value();
    QCOMPARE(JsonHelper::GetUtf8(JsonHelper::GetObject<T>(fresh).value()).value(), fresh);
}

// The trailing comma lets the record list expand straight into the initializer, and #T becomes the
// row name.
#define LUMENO_CASE(T) Case{#T, &roundTrip<T>},
const Case kCases[] = {LUMENO_WIRE_RECORDS(LUMENO_CASE)};
#undef LUMENO_CASE

} // namespace

class TestRecordRoundTrip : public QObject
{
    Q_OBJECT
private slots:
    void everyRecord_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kCases)); ++i)
            QTest::newRow(kCases[i].name) << i;
    }
    void everyRecord()
    {
        QFETCH(int, index);
        // A failed check inside roundTrip returns only from that function, but the failure still
        // counts against the current row.
        kCases[index].run();
    }
};

QTEST_GUILESS_MAIN(TestRecordRoundTrip)
#include "tst_recordroundtrip.moc"
