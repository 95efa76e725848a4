// Service seams: an installed implementation is what callers get; one that nobody installed is
// reported by name (at start and when asked for), never handed out silently.

#include "protocol/Service.h"

#include <QtTest>

using namespace lumeno;

namespace {

class Greeter
{
public:
    // The text that the missing-service reports print for this interface.
    static constexpr const char *kServiceName = "Greeter";
    virtual ~Greeter() = default;
    virtual QString greet() = 0;
};

class Counter
{
public:
    static constexpr const char *kServiceName = "Counter";
    virtual ~Counter() = default;
    virtual int next() = 0;
};

struct Hello : Greeter
{
    QString greet() override { return QStringLiteral("hello"); }
};

struct One : Counter
{
    int next() override { return 1; }
};

} // namespace

class TestService : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test row, failed ones included. The installed objects are
    // locals of the tests, so no pointer to them may stay behind for the next row.
    void cleanup()
    {
        Service<Greeter>::install(nullptr);
        Service<Counter>::install(nullptr);
    }

    void installedIsWhatCallersGet()
    {
        Hello hello;
        Service<Greeter>::install(&hello);
        QVERIFY(Service<Greeter>::installed());
        // Callers get the very object that was installed, so the address is compared and not just
        // the behaviour.
        QCOMPARE(Service<Greeter>::get(), &hello);
        QCOMPARE(Service<Greeter>::get()->greet(), QStringLiteral("hello"));
    }

    void missingServicesAreNamed_data()
    {
        QTest::addColumn<bool>("greeter");
        QTest::addColumn<bool>("counter");
        QTest::addColumn<QString>("missing");
        QTest::newRow("both installed") << true << true << QString();
        QTest::newRow("one missing") << true << false << QStringLiteral("Counter");
        // Missing names are joined with a comma in the order of the template arguments of
        // requireServices.
        QTest::newRow("both missing") << false << false << QStringLiteral("Greeter, Counter");
    }
    void missingServicesAreNamed()
    {
#ifdef QT_DEBUG
        QSKIP("a missing service stops a debug build");
#endif
        QFETCH(bool, greeter);
        QFETCH(bool, counter);
        QFETCH(QString, missing);
        Hello hello;
        One one;
        Service<Greeter>::install(greeter ? &hello : nullptr);
        Service<Counter>::install(counter ? &one : nullptr);
        // The expected message has to be registered before the call that prints it; if it is then
        // not printed, the test fails. The row with both installed registers none.
        if (!missing.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, qPrintable("services not installed at start: " + missing));
        // The inner parentheses keep the comma between the template arguments from splitting the
        // macro's own arguments. The result is true only when nothing is missing.
        QCOMPARE((requireServices<Greeter, Counter>()), missing.isEmpty());
    }

    void askingForAMissingOneIsReported()
    {
#ifdef QT_DEBUG
        QSKIP("a missing service stops a debug build");
#endif
        // A missing service gives both a critical message and a null pointer, so a caller has to
        // be ready for null.
        QTest::ignoreMessage(QtCriticalMsg, "service Counter is not installed; the call is skipped");
        QCOMPARE(Service<Counter>::get(), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
