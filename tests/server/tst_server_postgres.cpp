// The same server on PostgreSQL: a throwaway cluster is made in a temporary directory (skipped
// where PostgreSQL is not installed), and accounts, sessions, friendships and a restart run
// against it through the QPSQL driver.

#include "ServerFixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

#include <unistd.h>

using namespace lumeno;
using namespace lumeno::test;

namespace {

QString postgresBin()
{
    const QStringList versions
        = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &v : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return {};
}

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestServerPostgres : public QObject
{
    Q_OBJECT

    QString m_bin;
    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_running = false;

    // Runs a PostgreSQL tool; as root it runs as the postgres user, which PostgreSQL requires.
    bool tool(const QString &name, const QStringList &args, QString *output = nullptr)
    {
        QProcess p;
        const QString program = m_bin + QLatin1Char('/') + name;
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList { "-u", "postgres", "--", program } + args);
        else
            p.start(program, args);
        p.setProcessChannelMode(QProcess::MergedChannels);
        const bool ok
            = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    QString url() const { return QStringLiteral("postgresql://lumeno@127.0.0.1:%1/lumeno").arg(m_port); }

private slots:
    void initTestCase()
    {
        m_bin = postgresBin();
        if (m_bin.isEmpty())
            QSKIP("PostgreSQL is not installed");
        if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
            QSKIP("running as root without runuser");
        QVERIFY(m_dir.isValid());
        const QString data = m_dir.filePath(QStringLiteral("cluster"));
        QDir().mkpath(data);
        if (::geteuid() == 0)
            QVERIFY(QProcess::execute(QStringLiteral("chown"), { "-R", "postgres", m_dir.path() }) == 0);
        QString out;
        QVERIFY2(tool(QStringLiteral("initdb"), { "-D", data, "-A", "trust", "-U", "lumeno" }, &out),
            qPrintable(out));
        m_port = freePort();
        QVERIFY2(
            tool(QStringLiteral("pg_ctl"),
                { "-D", data, "-w", "-l", m_dir.filePath(QStringLiteral("log")), "-o",
                    QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1").arg(m_port).arg(m_dir.path()),
                    "start" },
                &out),
            qPrintable(out));
        m_running = true;
        QVERIFY2(tool(QStringLiteral("createdb"),
                     { "-h", "127.0.0.1", "-p", QString::number(m_port), "-U", "lumeno", "lumeno" }, &out),
            qPrintable(out));
    }

    void cleanupTestCase()
    {
        if (m_running)
            tool(QStringLiteral("pg_ctl"),
                { "-D", m_dir.filePath(QStringLiteral("cluster")), "-m", "fast", "stop" });
    }

    void accountsFriendsAndRestart()
    {
        ServerFixture f;
        f.options.db = url();
        QVERIFY2(f.start(), qPrintable(f.server.errorString()));

        const Account a = f.member(QStringLiteral("pgplayer"));
        const Account b = f.guest();
        QVERIFY(a.id > 0 && b.id > 0 && a.id != b.id);
        const AccountData before = f.state(a);
        QCOMPARE(before.gamerTag, QStringLiteral("pgplayer"));
        QVERIFY(before.coins > 0);

        DataClass add = session(a, Codes::REQUEST_ADD_FRIEND);
        add.friend_.emplace().id = b.id;
        QCOMPARE(exchange(f.port(), add)->response, Codes::RESPONSE_OK);
        DataClass accept = session(b, Codes::REQUEST_ACCEPT_FRIEND);
        accept.friend_.emplace().id = a.id;
        QCOMPARE(exchange(f.port(), accept)->response, Codes::RESPONSE_OK);

        f.restart();
        const auto friends = f.call(a, Codes::REQUEST_GET_FRIENDS_LIST);
        QVERIFY(friends && friends->friends && friends->friends->size() == 1);
        QCOMPARE(friends->friends->first().id, b.id);
        QCOMPARE(friends->friends->first().status, 3);
        QCOMPARE(f.state(a).coins, before.coins);

        // A password sign-in against the stored hash, after the restart.
        DataClass signIn = envelope(Codes::REQUEST_AUTHENTICATE_USER);
        signIn.account->gamerTag = QStringLiteral("pgplayer");
        signIn.account->password = QStringLiteral("secret12");
        const auto reply = exchange(f.port(), signIn);
        QVERIFY(reply);
        QCOMPARE(reply->response, Codes::RESPONSE_OK);
        QCOMPARE(reply->account->id, a.id);
    }
};

QTEST_GUILESS_MAIN(TestServerPostgres)
#include "tst_server_postgres.moc"
