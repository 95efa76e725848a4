#pragma once
// A throwaway PostgreSQL cluster for the server tests: made in a temporary directory, its
// postmaster run in the foreground as a child of the test that asks for SIGQUIT when its parent
// dies, so the cluster never outlives the test however it ends (a failed check, a crash,
// kill -9). As root, PostgreSQL's tools run as the postgres user, which PostgreSQL requires.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <memory>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace lumeno::test {

inline QString postgresBin()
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

inline int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Whether a process is gone; a zombie nobody reaps counts as gone.
inline bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// Runs a PostgreSQL tool; as root it runs as the postgres user, which PostgreSQL requires.
inline bool runTool(
    const QString &bin, const QString &name, const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    const QString program = bin + QLatin1Char('/') + name;
    if (::geteuid() == 0)
        p.start(QStringLiteral("runuser"), QStringList { "-u", "postgres", "--", program } + args);
    else
        p.start(program, args);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

// A postmaster run in the foreground as a child of this process (not daemonized by pg_ctl). The
// child asks the kernel for SIGQUIT when its parent dies - PostgreSQL's immediate shutdown,
// which takes every backend with it - so the cluster never outlives the process that started it.
class Cluster
{
public:
    ~Cluster() { stop(); }

    bool start(const QString &bin, const QString &data, int port, const QString &log, QString *error)
    {
        uid_t uid = 0;
        gid_t gid = 0;
        if (::geteuid() == 0) {
            const passwd *pw = ::getpwnam("postgres");
            if (!pw) {
                *error = QStringLiteral("no postgres user");
                return false;
            }
            uid = pw->pw_uid;
            gid = pw->pw_gid;
        }
        const pid_t parent = ::getpid();
        m_process = std::make_unique<QProcess>();
        m_process->setStandardOutputFile(log, QIODevice::Append);
        m_process->setStandardErrorFile(log, QIODevice::Append);
        // Runs in the child between fork and exec: only async-signal-safe calls.
        m_process->setChildProcessModifier([uid, gid, parent] {
            if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
                ::_exit(126);
            // After the change of user, which clears the setting.
            ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
            if (::getppid() != parent) // the parent died before the request took effect
                ::_exit(126);
        });
        m_process->start(bin + QStringLiteral("/postgres"),
            { "-D", data, "-p", QString::number(port), "-k", QFileInfo(data).absolutePath(), "-c",
                "listen_addresses=127.0.0.1" });
        if (!m_process->waitForStarted(10000)) {
            *error = m_process->errorString();
            return false;
        }
        for (int i = 0; i < 600; ++i) {
            if (runTool(bin, QStringLiteral("pg_isready"),
                    { "-q", "-h", "127.0.0.1", "-p", QString::number(port) }))
                return true;
            if (m_process->state() != QProcess::Running) {
                *error = QStringLiteral("postgres stopped at start, see ") + log;
                return false;
            }
            QThread::msleep(100);
        }
        *error = QStringLiteral("postgres did not accept connections, see ") + log;
        return false;
    }

    // A fast shutdown: open sessions are closed, the data is written.
    void stop()
    {
        if (!m_process)
            return;
        if (m_process->state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(m_process->processId()), SIGINT);
            if (!m_process->waitForFinished(30000))
                m_process->kill();
        }
        m_process.reset();
    }

    qint64 pid() const { return m_process ? m_process->processId() : 0; }

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace lumeno::test
