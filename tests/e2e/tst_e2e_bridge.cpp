// The automation bridge of the real app, as a hostile neighbour on this machine would try it: a
// web page's request with a command in its body, lines without an end, and guesses at the
// secret. A screenshot into a fresh path shows whether a command ran.

#include "AppDriver.h"
#include "AutomationBridge.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// One app run serves all the tests but the last, which restarts it. Qt Test calls the slots in the
// order they are declared, so initTestCase() has filled in the secret before the rows are built
// from it, and the restart has to stay at the end.
class TestBridge : public QObject
{
    Q_OBJECT

    AppDriver m_app;
    // Starts empty, and each row gets its own file name in it, so a picture found there can only
    // come from that row's command.
    QTemporaryDir m_shots;
    // The first run's secret. It is not replaced after the restart, so the last test can offer it
    // to the new run.
    QByteArray m_secret;
    mode_t m_umask = 0;

    static QByteArray line(const QJsonObject &command)
    {
        return QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n';
    }

    // Unlike the driver's own hello(), this takes any bytes as the secret, so the rows can send
    // wrong, cut or lengthened ones.
    QByteArray hello(const QByteArray &secret) const
    {
        return line({ { "cmd", "hello" }, { "secret", QString::fromLatin1(secret) } });
    }

    // A screenshot command into `path`; with `length`, padded to exactly that many bytes before
    // its newline.
    static QByteArray shot(const QString &path, qsizetype length = 0)
    {
        // Put together by hand so the length can be set to the byte: with a head of 60 bytes, a
        // tail of 2 and a length of 100, the pad is 38. The length must be at least head plus
        // tail, and the path must need no JSON escapes.
        const QByteArray head = "{\"cmd\":\"screenshot\",\"path\":\"" + path.toUtf8() + "\",\"pad\":\"";
        const QByteArray tail = "\"}";
        const qsizetype pad = length > 0 ? length - head.size() - tail.size() : 0;
        return head + QByteArray(pad, 'a') + tail + '\n';
    }

private slots:
    void initTestCase()
    {
        // With nothing masked, a file made with the default rights would be readable by anyone.
        m_umask = ::umask(0);
        // A child process takes over its parent's umask, so the mask is cleared before the start
        // and put back afterwards for the test's own files.
        QVERIFY2(m_app.start(), qPrintable(m_app.log()));
        ::umask(m_umask);
        QFile file(m_app.secretPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_secret = file.readAll().trimmed();
        QVERIFY(m_shots.isValid());
    }

    void onlyTheOwnerReadsTheSecret()
    {
        // The word struct is needed because stat is also the name of the function called below.
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(m_app.secretPath()).constData(), &info), 0);
        // The mask drops the file type but keeps the set-id and sticky bits, so 0100600 for a
        // regular file compares as 0600 and any extra bit would fail.
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        // 64 lower-case hex digits, which is 32 bytes.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                     .match(QString::fromLatin1(m_secret))
                     .hasMatch(),
            m_secret.constData());
        // The announcement names the file; the secret itself is never printed.
        QVERIFY(!m_app.log().contains(QString::fromLatin1(m_secret)));
    }

    void connection_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("shotPath");
        QTest::addColumn<bool>("works");

        QByteArray wrong = m_secret;
        // Always a different digit: a last '0' becomes '1' and anything else becomes '0'. The
        // result keeps the right length and form, so only the value is wrong.
        wrong[wrong.size() - 1] = wrong.back() == '0' ? '1' : '0';
        // Taken from the bridge itself, so the two rows at the edge move along if the limit
        // changes.
        constexpr qsizetype bound = lumeno::AutomationBridge::kMaxLineBytes;
        int n = 0;
        // Each payload is built by a function of the path, because the picture's name has to be
        // known both to the command and to the check afterwards.
        const auto row = [this, &n](const char *name, const auto &make, bool works) {
            const QString path = m_shots.filePath(QStringLiteral("shot-%1.png").arg(++n));
            QTest::newRow(name) << make(path) << path << works;
        };

        // The body is a complete, valid command line, but the request line and headers reach the
        // bridge before it.
        row(
            "http post with a command in its body",
            [](const QString &path) {
                const QByteArray body = shot(path);
                return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\n\r\n" + body;
            },
            false);
        // The right hello comes too late here: a command as the first line must end the
        // connection.
        row(
            "a command before the hello",
            [this](const QString &path) { return shot(path) + hello(m_secret); }, false);
        row(
            "hello without a secret",
            [](const QString &path) {
                return line({ { "cmd", "hello" } }) + shot(path);
            },
            false);
        row(
            "empty secret", [this](const QString &path) { return hello("") + shot(path); }, false);
        row(
            "wrong last digit", [this, wrong](const QString &path) { return hello(wrong) + shot(path); },
            false);
        row(
            "the secret's start only",
            [this](const QString &path) { return hello(m_secret.chopped(1)) + shot(path); }, false);
        row(
            "the secret and more", [this](const QString &path) { return hello(m_secret + "0") + shot(path); },
            false);
        // The right hello at the end shows that a failed one can't be made good on the same
        // connection.
        row(
            "the secret as a number",
            [this](const QString &path) {
                return line({ { "cmd", "hello" }, { "secret", 1 } }) + shot(path) + hello(m_secret);
            },
            false);
        row(
            "right secret", [this](const QString &path) { return hello(m_secret) + shot(path); }, true);
        // The bound counts the bytes before the newline, so exactly that many are still accepted
        // and the next row's one more is not.
        row(
            "line at the bound",
            [this, bound](const QString &path) { return hello(m_secret) + shot(path, bound); }, true);
        row(
            "line one byte over the bound",
            [this, bound](const QString &path) { return hello(m_secret) + shot(path, bound + 1); }, false);
        // The secret is right, but the pad alone is as long as the bound, so the line as a whole
        // exceeds it and is refused for its length.
        row(
            "over-long hello",
            [this, bound](const QString &path) {
                return line({ { "cmd", "hello" }, { "secret", QString::fromLatin1(m_secret) },
                           { "pad", QString(bound, QLatin1Char('a')) } })
                    + shot(path);
            },
            false);
        // No command at all: 1,048,576 bytes that never become a line. The bridge has to hang up
        // without waiting for the newline.
        row(
            "a megabyte without a newline", [](const QString &) { return QByteArray(1 << 20, 'a'); }, false);
    }

    void connection()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, shotPath);
        QFETCH(bool, works);

        QTcpSocket peer;
        peer.connectToHost(QStringLiteral("127.0.0.1"), m_app.port());
        QVERIFY(peer.waitForConnected(5000));
        peer.write(payload);
        QDeadlineTimer deadline(10000);
        // The app may hang up before everything is sent, as with the megabyte, so a lost
        // connection ends the loop as well as an empty buffer.
        while (peer.bytesToWrite() > 0 && peer.state() == QAbstractSocket::ConnectedState
            && !deadline.hasExpired())
            peer.waitForBytesWritten(100);

        if (works) {
            QByteArray replies;
            // The two replies may arrive together or in pieces, so newlines are counted, not
            // reads. The wait shares its 10 s with the sending above.
            while (replies.count('\n') < 2 && !deadline.hasExpired()) {
                peer.waitForReadyRead(100);
                replies += peer.readAll();
            }
            QCOMPARE(replies, QByteArray("{\"ok\":true}\n{\"ok\":true}\n"));
            QCOMPARE(peer.state(), QAbstractSocket::ConnectedState);
            QVERIFY(QFileInfo(shotPath).size() > 0);
        } else {
            // Closed by the app at once, not left waiting for more.
            QVERIFY(peer.state() == QAbstractSocket::UnconnectedState || peer.waitForDisconnected(5000));
            // A round trip on the driver's own connection: the app is alive and has read all of it.
            QCOMPARE(m_app.page().isEmpty(), false);
            QVERIFY2(!QFile::exists(shotPath), "a command ran on a refused connection");
        }
    }

    // Runs last: starts the app again.
    void eachRunHasItsOwnSecret()
    {
        // Kept before the restart, since start() replaces the driver's path with the new run's.
        const QString path = m_app.secretPath();
        m_app.quit();
        // The secret's file has to be gone once the app has quit.
        QVERIFY(!QFile::exists(path));
        QVERIFY2(m_app.start(), qPrintable(m_app.log()));
        QFile file(m_app.secretPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray next = file.readAll().trimmed();
        QCOMPARE(next.size(), m_secret.size());
        QVERIFY(next != m_secret);

        QTcpSocket peer;
        peer.connectToHost(QStringLiteral("127.0.0.1"), m_app.port());
        QVERIFY(peer.waitForConnected(5000));
        // The earlier run's secret has the right form but must be refused now, which shows as a
        // closed connection.
        peer.write(hello(m_secret));
        QVERIFY(peer.waitForDisconnected(5000));
    }
};

QTEST_GUILESS_MAIN(TestBridge)
#include "tst_e2e_bridge.moc"
