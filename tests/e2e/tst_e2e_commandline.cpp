// The programs' command lines: the app started without a display says in one line how to run it
// there; the server's --help shows each option's default; both answer --version alike; the
// server logs nothing below warnings unless --debug asks for everything; and the server as
// started with no options keeps a quiet pipeline alive before the client would drop it.

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The initial -1 stays when a program hangs, fails to start or crashes, so it cannot be mistaken
// for the exit codes the tests expect.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end, for at most 20 seconds. On a timeout the second wait lets the killed
// process finish before its QProcess is destroyed, and the result goes back with its initial
// values, without the output.
Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Run r;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// One frame: ten bytes holding the body length's decimal digit values, then the body.
QByteArray framed(const QJsonObject &o)
{
    const QByteArray body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // The digits are stored as the values 0 to 9, not as characters, and filled in from the right.
    // A body of 345 bytes puts 5 in byte 9, 4 in byte 8 and 3 in byte 7, and the rest stay zero.
    QByteArray prefix(10, '\0');
    for (int i = 0, n = int(body.size()); i < 10; ++i, n /= 10)
        prefix[9 - i] = char(n % 10);
    return prefix + body;
}

// The next frame's body as JSON, or an empty object on timeout.
QJsonObject nextFrame(QTcpSocket &s, int timeoutMs)
{
    // One timer covers both waits, so the prefix and the body share the timeout. The lower bound
    // of 1 ms matters because Qt takes a wait of -1 as no time limit.
    QElapsedTimer t;
    t.start();
    // The buffer is looked at before waiting, since an earlier read may have brought this frame in
    // already and waitForReadyRead reacts to new data only.
    while (s.bytesAvailable() < 10 && s.waitForReadyRead(qMax(1, timeoutMs - int(t.elapsed()))))
        ;
    if (s.bytesAvailable() < 10)
        return {};
    const QByteArray prefix = s.read(10);
    // Reverses the prefix from the left: the digits 3, 4, 5 after the zeros give 3, then 34, then
    // 345.
    int n = 0;
    for (char c : prefix)
        n = n * 10 + c;
    while (s.bytesAvailable() < n && s.waitForReadyRead(qMax(1, timeoutMs - int(t.elapsed()))))
        ;
    // A body cut short by the timeout does not parse as JSON, so it too comes back as an empty
    // object.
    return QJsonDocument::fromJson(s.read(n)).object();
}

} // namespace

// Runs the built programs as separate processes, from paths the build defines as string literals.
// Most tests judge a finished run by its exit code and output through run(); the two that need a
// live server start it themselves, wait for its listening line and stop it with terminate().
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void appWithoutADisplay()
    {
        QTemporaryDir data;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed so that a desktop machine behaves like one without a display. A platform set to
        // offscreen in the caller's environment would let the app start and defeat the test.
        for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            env.remove(QLatin1String(name));
        const Run r = run(QStringLiteral(LUMENO_APP_PATH),
            { QStringLiteral("--local"), QStringLiteral("--data-dir"), data.path() }, env);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.contains(QLatin1String("offscreen")) && r.err.contains(QLatin1String("xvfb-run")),
            qPrintable(r.err));
        // Qt's own message about the display must not show through beside the app's line.
        QVERIFY2(!r.err.contains(QLatin1String("could not connect to display")), qPrintable(r.err));
    }

    void moderatorNeedsTheInsideServer_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("without --local") << QStringList { "--local-moderator", "Mod2026" }
                                         << QStringLiteral("--local-moderator needs --local");
        // A tag of one blank has to be refused like an empty one.
        QTest::newRow("empty tag") << QStringList { "--local", "--local-moderator", " " }
                                   << QStringLiteral("--local-moderator takes a gamer tag");
    }
    void moderatorNeedsTheInsideServer()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QTemporaryDir data;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the offscreen platform a missing display cannot be what stops the app, so the exit
        // code comes from the arguments.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const Run r = run(QStringLiteral(LUMENO_APP_PATH),
            arguments + QStringList { QStringLiteral("--data-dir"), data.path() }, env);
        // Bad usage exits with 2, unlike the 1 for a missing display.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("lumeno: ") + error + QLatin1Char('\n')), qPrintable(r.err));
        QVERIFY2(r.err.contains(QLatin1String("--local-moderator TAG")), qPrintable(r.err)); // the usage
    }

    void versions()
    {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const Run app = run(QStringLiteral(LUMENO_APP_PATH), { QStringLiteral("--version") }, env);
        const Run server = run(QStringLiteral(LUMENO_SERVER_PATH), { QStringLiteral("--version") }, env);
        QCOMPARE(app.exitCode, 0);
        QCOMPARE(server.exitCode, 0);
        // Anchored at both ends, so extra output fails. "lumeno 1.2.3" and its newline give the
        // groups "lumeno" and "1.2.3".
        const QRegularExpression shape(QStringLiteral("^(lumeno|lumeno-server) (\\d+\\.\\d+\\.\\d+)\\n$"));
        const auto a = shape.match(app.out);
        const auto s = shape.match(server.out);
        QVERIFY2(a.hasMatch(), qPrintable(app.out));
        QVERIFY2(s.hasMatch(), qPrintable(server.out));
        QCOMPARE(a.captured(1), QStringLiteral("lumeno"));
        QCOMPARE(s.captured(1), QStringLiteral("lumeno-server"));
        // The app and the server must carry the same version number.
        QCOMPARE(s.captured(2), a.captured(2));
    }

    void serverQuietUnlessDebug_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::newRow("by default") << false;
        QTest::newRow("--debug") << true;
    }
    void serverQuietUnlessDebug()
    {
        QFETCH(bool, debug);
        QTemporaryDir data;
        // Port 0 lets the system pick free ports, so the test does not collide with a server
        // already running, and the database goes in the temporary directory.
        QStringList arguments { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--http-port"),
            QStringLiteral("0"), QStringLiteral("--operator-port"), QStringLiteral("0"), QStringLiteral("--db"),
            data.filePath(QStringLiteral("server.db")) };
        if (debug)
            arguments.append(QStringLiteral("--debug"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Rules inherited from the caller could turn log categories on or off and change what
        // reaches stderr.
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LUMENO_SERVER_PATH), arguments);
        QByteArray out;
        // The condition is evaluated again on each try, so the output is gathered piece by piece
        // until the line is whole. Stopping the server before this point would not test a running
        // one.
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += p.readAllStandardOutput()).contains("lumeno-server listening on"), 10000);
        p.terminate(); // stops cleanly on SIGTERM
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Checks both directions: the log line must be there with --debug and absent without it.
        QCOMPARE(err.contains(QLatin1String("lumeno.server: listening on")), debug);
        if (!debug)
            QVERIFY2(err.isEmpty(), qPrintable(err));
    }

    // The client drops a pipeline that hears nothing for 15 s; the server as shipped must send
    // its keep-alive (an acknowledge request) well before that, on a quiet chat-room pipeline.
    void shippedServerKeepsAQuietPipelineAlive()
    {
        constexpr int kClientSilenceMs = 15000; // the client's bound
        QTemporaryDir dir;
        QProcess server;
        // Both output streams are read as one, so the port is found whichever of them carries the
        // line.
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(QStringLiteral(LUMENO_SERVER_PATH),
            { "--port", "0", "--http-port", "0", "--operator-port", "0", "--db",
                dir.filePath(QStringLiteral("s.db")) });
        QVERIFY(server.waitForStarted());
        QByteArray out;
        const QRegularExpression listening(QStringLiteral("game port (\\d+),"));
        QRegularExpressionMatch port;
        // The comma in the pattern keeps a port split between two reads from being taken too
        // early: "game port 51" does not match until "234," has followed. The loop gives up after
        // 10 seconds without output, or when the server ends.
        while (!(port = listening.match(QString::fromUtf8(out))).hasMatch() && server.waitForReadyRead(10000))
            out += server.readAll();
        QVERIFY2(port.hasMatch(), out.constData());
        const quint16 game = quint16(port.captured(1).toUInt());

        QTcpSocket request;
        request.connectToHost(QHostAddress::LocalHost, game);
        QVERIFY(request.waitForConnected(3000));
        request.write(framed({ { "request", 1063 } })); // a guest
        // The whole account object is kept, because the pipeline's opening request below sends it
        // back to identify the guest.
        const QJsonObject account = nextFrame(request, 5000).value(QStringLiteral("account")).toObject();
        QVERIFY(account.contains(QStringLiteral("credential")));

        QTcpSocket pipe;
        pipe.connectToHost(QHostAddress::LocalHost, game);
        QVERIFY(pipe.waitForConnected(3000));
        pipe.write(framed({ { "request", 1009 }, { "subRequest", 1022 }, { "account", account } }));
        // Restarted after each frame other than the keep-alive, so in the end it holds the silence
        // just before the keep-alive and not the time since connecting.
        QElapsedTimer quiet;
        quiet.start();
        for (;;) {
            const QJsonObject frame = nextFrame(pipe, kClientSilenceMs);
            QVERIFY2(!frame.isEmpty(), "the pipeline heard nothing for the client's whole silence bound");
            if (frame.value(QStringLiteral("gameRequest")).toInt() == 102)
                break;
            quiet.restart(); // the greeting and the history
        }
        // Asks for more than a second to spare: a keep-alive after 13900 ms passes, one after
        // 14000 ms fails.
        QVERIFY2(quiet.elapsed() + 1000 < kClientSilenceMs, qPrintable(QString::number(quiet.elapsed())));
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
    }

    void serverHelpShowsEachDefault()
    {
        const Run r = run(QStringLiteral(LUMENO_SERVER_PATH), { QStringLiteral("--help") },
            QProcessEnvironment::systemEnvironment());
        QCOMPARE(r.exitCode, 0);
        // One entry per option, its wrapped description lines joined.
        QStringList entries;
        // An option starts with two blanks and a dash, and its wrapped text is indented by at
        // least six. Joining them lets a default that falls on a later line be found; headings and
        // the usage line match neither form.
        for (const QString &line : r.out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("  -")))
                entries.append(line.trimmed());
            else if (!entries.isEmpty() && line.startsWith(QLatin1String("      ")))
                entries.last() += QLatin1Char(' ') + line.trimmed();
        }
        int withValue = 0;
        for (const QString &e : std::as_const(entries)) {
            if (!e.contains(QLatin1Char('<')))
                continue; // a switch
            ++withValue;
            // The default must end the entry, start with something other than a blank and close
            // with a full stop. "Default: 2345." passes, and "Default: ." with no value fails.
            QVERIFY2(e.contains(QRegularExpression(QStringLiteral("Default: [^ ].*\\.$"))), qPrintable(e));
        }
        // Without a lower bound the loop would pass on help text in which it recognised no
        // options.
        QVERIFY(withValue >= 10);
        QVERIFY(r.out.contains(QLatin1String("--port <N>")));
        QVERIFY(r.out.contains(QLatin1String("Default: 2345.")));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_e2e_commandline.moc"
