/*
 * Runs JSON commands from loopback sockets against the live Qt Quick window. A start writes a
 * fresh secret to a file and then listens, and each accepted socket gets a peer entry holding its
 * unfinished line and whether it has greeted. Incoming bytes are cut into lines: the first must
 * pass the hello check, and later ones go to the command handler, whose reply returns on the same
 * socket. The handler finds items by walking the object tree, then drives them with synthetic
 * mouse, key and input-method events or reports their state.
 */
#include "AutomationBridge.h"

#include "protocol/FrameClock.h"
#include "protocol/StartupTrace.h"
#include "shell/router/SharedResources.h"
#include "startup/SharedPreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHostAddress>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>

namespace lumeno {

namespace {

// Dialogs are recognised by object name alone, so dialogs() reports one only if its objectName is
// in this list.
const QStringList kDialogNames = { "YesOrNoDialog", "MessageDialog", "WaitingDialog", "UpdateDialog", "Toast",
    "DialogAuthentication", "DialogLogin", "DialogPassword", "DialogQuitGame", "GoToStore",
    "DialogSubmitInfo", "DialogPrizes", "ProfileDialog", "DialogMainMenu" };

QJsonObject ok()
{
    return QJsonObject { { "ok", true } };
}

QJsonObject fail(const QString &error)
{
    return QJsonObject { { "ok", false }, { "error", error } };
}

// Visibility in Qt Quick already takes the parents into account, while opacity is the item's own
// value. An object that is not a QQuickItem counts as not shown.
bool isShown(QObject *o)
{
    auto *item = qobject_cast<QQuickItem *>(o);
    return item ? item->isVisible() && item->opacity() > 0.0 : false;
}

// Every object below `root` in tree order: visual children first, then other QObject children.
void collect(QObject *root, QList<QObject *> &out)
{
    // An item's visual parent and its QObject parent can differ, so both child lists are read. The
    // contains check keeps a child that is in both from being listed twice here.
    QList<QObject *> kids;
    if (auto *item = qobject_cast<QQuickItem *>(root))
        for (QQuickItem *child : item->childItems())
            kids.append(child);
    for (QObject *child : root->children())
        if (!kids.contains(child))
            kids.append(child);
    // Each object goes in before its descendants, which gives pick() its meaning of "first".
    for (QObject *child : kids) {
        out.append(child);
        collect(child, out);
    }
}

QObject *pick(QObject *root, const QString &name)
{
    QList<QObject *> all;
    collect(root, all);
    QObject *firstMatch = nullptr;
    // A shown match ends the search at once; a hidden one is only remembered. That is how find()
    // can still return a hidden item and click() can report it as hidden.
    for (QObject *o : all) {
        if (o->objectName() != name)
            continue;
        if (isShown(o))
            return o;
        if (!firstMatch)
            firstMatch = o;
    }
    return firstMatch;
}

bool isTextItem(QObject *o)
{
    // Walking up the superclasses also catches types derived from the text items, whose own class
    // name is different.
    const QMetaObject *mo = o->metaObject();
    for (; mo; mo = mo->superClass()) {
        const QByteArray n = mo->className();
        if (n == "QQuickText" || n == "QQuickTextInput" || n == "QQuickTextEdit")
            return true;
    }
    return false;
}

// 32 bytes from the system's cryptographic source, as 64 lowercase hex digits.
QByteArray freshSecret()
{
    std::array<quint32, 8> words {};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words))).toHex();
}

// Compares in a time that depends on the length only, so that a caller cannot find the secret
// a digit at a time by timing its guesses.
bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered with OR over the whole length instead of stopping at the first one,
    // and volatile keeps the compiler from adding an early exit.
    volatile unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Replaces `path` with `bytes` in a file that only its owner may read or write, from the moment
// it exists: written beside it under a new name, then renamed over it (a link at `path` is
// replaced, never followed).
QString writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot make the folder of ") + path;
#ifdef Q_OS_UNIX
    const QByteArray target = QFile::encodeName(path);
    // The new file sits in the target's own folder, so the rename stays on one file system and
    // swaps it in as one step. A leftover from an earlier run is unlinked first, because O_EXCL
    // below fails if the name exists.
    const QByteArray fresh = target + ".new";
    ::unlink(fresh.constData());
    const int fd = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return QStringLiteral("cannot write ") + path;
    // The umask may only take rights away; this makes the rights exactly these.
    bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    // write() may take fewer bytes than asked, so the loop goes on from the count already done. A
    // result of zero or less ends it as a failure.
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        written = n > 0;
        done += written ? n : 0;
    }
    // The calls stand to the left of the && so that they run even after a failed write; otherwise
    // the descriptor would stay open.
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    // Until the rename succeeds the old target is untouched, and a failure removes the partial
    // file.
    if (!written || ::rename(fresh.constData(), target.constData()) != 0) {
        ::unlink(fresh.constData());
        return QStringLiteral("cannot write ") + path;
    }
    return {};
#else
    // QSaveFile writes to a temporary file and puts it in place on commit(), so an earlier failure
    // leaves the existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("cannot write ") + path;
    return {};
#endif
}

} // namespace

AutomationBridge::AutomationBridge(QQuickWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
}

AutomationBridge::~AutomationBridge()
{
    // The path is set only once the secret has been written, so a bridge whose write failed
    // removes nothing.
    if (!m_secretPath.isEmpty())
        QFile::remove(m_secretPath);
}

QString AutomationBridge::start(quint16 port, const QString &secretPath)
{
    // The secret exists before the server does, so no hello can be compared with an empty one.
    m_secret = freshSecret();
    const QString failure = writeOwnerOnly(secretPath, m_secret);
    if (!failure.isEmpty())
        return failure;
    // Recorded before listening, so that the destructor also removes the file when the port turns
    // out to be taken.
    m_secretPath = secretPath;
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &AutomationBridge::onConnection);
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return QStringLiteral("cannot listen on 127.0.0.1:") + QString::number(port);
    return {};
}

quint16 AutomationBridge::port() const
{
    // After a start with port 0 this gives the port the system chose.
    return m_server ? m_server->serverPort() : 0;
}

void AutomationBridge::onConnection()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied
    // until it returns null.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The socket reads at most one line's worth ahead of what the bridge has taken.
        socket->setReadBufferSize(kMaxLineBytes + 1);
        // The entry must be there before any data is handled: onReadyRead() ignores a socket that
        // has none.
        m_peers.insert(socket, Peer {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_peers.remove(socket); });
    }
}

bool AutomationBridge::isHello(const QByteArray &line) const
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    const QJsonObject hello = doc.object();
    // A secret that is missing or not a string fails before the comparison, and text that is not
    // JSON gives an empty object, which has no cmd.
    return doc.isObject() && hello.value("cmd").toString() == QLatin1String("hello")
        && hello.value("secret").isString() && sameBytes(hello.value("secret").toString().toUtf8(), m_secret);
}

void AutomationBridge::refuse(QTcpSocket *socket, const char *why)
{
    std::fprintf(stderr, "lumeno: automation: closed a connection: %s\n", why);
    // The entry is removed by hand because the disconnect on the next line also cuts the destroyed
    // handler that would have done it. Deletion is deferred, since this runs inside the socket's
    // own readyRead signal.
    m_peers.remove(socket);
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void AutomationBridge::onReadyRead(QTcpSocket *socket)
{
    if (!m_peers.contains(socket))
        return;
    // Taking everything the socket holds (never more than its read buffer) also lets it read on
    // when its buffer was full.
    QByteArray pending = std::exchange(m_peers[socket].pending, {}) + socket->readAll();
    // Marks where the next unread line starts. From "ab\ncd" the loop takes "ab", moves this to 3
    // and leaves "cd" for the next call.
    qsizetype from = 0;
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', from)) {
        // The raw length counts, before trimming: 65536 bytes pass and 65537 close the connection.
        if (end - from > kMaxLineBytes) {
            refuse(socket, "a line too long");
            return;
        }
        // Trimming also drops the carriage return of a line ended with "\r\n".
        const QByteArray line = pending.sliced(from, end - from).trimmed();
        from = end + 1;
        // This test comes before the one for empty lines, so a blank first line is refused too,
        // while blank lines after the greeting are skipped.
        if (!m_peers[socket].greeted) {
            if (!isHello(line)) {
                refuse(socket, "it did not open with a hello and this run's secret");
                return;
            }
            m_peers[socket].greeted = true;
            socket->write(QJsonDocument(ok()).toJson(QJsonDocument::Compact) + '\n');
            socket->flush();
            continue;
        }
        if (line.isEmpty())
            continue;
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        // Bad JSON after the greeting costs only an error reply; the connection stays open.
        const QJsonObject reply
            = doc.isObject() ? handle(doc.object()) : fail(QStringLiteral("not a JSON object"));
        socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
        socket->flush();
        // Queued, so that the reply is written and the remaining lines are handled before the
        // application begins to leave.
        if (doc.object().value("cmd").toString() == QLatin1String("quit"))
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    pending.remove(0, from);
    // An unfinished line has the same limit, which bounds what is kept for a peer that never sends
    // a newline.
    if (pending.size() > kMaxLineBytes) {
        refuse(socket, "a line too long");
        return;
    }
    m_peers[socket].pending = pending;
}

QObject *AutomationBridge::find(const QString &path) const
{
    if (!m_window)
        return nullptr;
    QObject *at = m_window->contentItem();
    // Each step searches only below the previous match, so "panel/ok" finds an "ok" inside "panel"
    // and not one elsewhere. An empty path never leaves the content item and gives null.
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at = pick(at, step);
        if (!at)
            return nullptr;
    }
    return at == m_window->contentItem() ? nullptr : at;
}

QJsonObject AutomationBridge::describe(QObject *o) const
{
    QJsonObject r = ok();
    // A missing object is a successful reply with found false, so a caller can tell absence from a
    // failed command.
    r["found"] = o != nullptr;
    if (!o)
        return r;
    r["visible"] = isShown(o);
    // An object without an enabled property is reported as enabled, and one without text as having
    // an empty text.
    r["enabled"] = o->property("enabled").isValid() ? o->property("enabled").toBool() : true;
    const QVariant text = o->property("text");
    r["text"] = text.isValid() ? text.toString() : QString();
    if (auto *item = qobject_cast<QQuickItem *>(o)) {
        const QPointF p = item->mapToScene(QPointF(0, 0));
        r["x"] = p.x();
        r["y"] = p.y();
        r["w"] = item->width();
        r["h"] = item->height();
    }
    return r;
}

QJsonObject AutomationBridge::click(const QString &name)
{
    auto *item = qobject_cast<QQuickItem *>(find(name));
    if (!item)
        return fail(QStringLiteral("no item named ") + name);
    if (!isShown(item))
        return fail(name + QStringLiteral(" is hidden"));
    // The centre is mapped to the scene because the event goes to the window, not the item. An
    // unscaled 100 by 40 item at 10, 20 is clicked at 60, 40.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = m_window->mapToGlobal(centre.toPoint());
    QMouseEvent press(
        QEvent::MouseButtonPress, centre, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &press);
    // The release must come in a later pass of the event loop: Qt Quick drops a release sent
    // while the press is still being handled, and the tap never completes.
    QCoreApplication::postEvent(m_window,
        new QMouseEvent(QEvent::MouseButtonRelease, centre, centre, global, Qt::LeftButton, Qt::NoButton,
            Qt::NoModifier));
    // The release is still queued here, so this reply does not mean that the click has taken
    // effect.
    return ok();
}

QJsonObject AutomationBridge::type(const QString &name, const QString &text, bool submit)
{
    auto *item = qobject_cast<QQuickItem *>(find(name));
    if (!item)
        return fail(QStringLiteral("no item named ") + name);
    // Focus comes first because the Return keys below go to the window, which passes them to its
    // focused item.
    item->forceActiveFocus(Qt::OtherFocusReason);
    QInputMethodEvent commit;
    // A commit string enters the text as an input method would, at the cursor; whatever the field
    // already holds is not cleared first.
    commit.setCommitString(text);
    QCoreApplication::sendEvent(item, &commit);
    if (submit) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(m_window, &press);
        QCoreApplication::sendEvent(m_window, &release);
    }
    return ok();
}

QJsonObject AutomationBridge::texts() const
{
    QList<QObject *> all;
    if (m_window)
        collect(m_window->contentItem(), all);
    QJsonArray list;
    for (QObject *o : all)
        if (isTextItem(o) && isShown(o) && !o->property("text").toString().isEmpty())
            list.append(o->property("text").toString());
    QJsonObject r = ok();
    r["texts"] = list;
    return r;
}

QJsonObject AutomationBridge::dialogs() const
{
    QList<QObject *> all;
    if (m_window)
        collect(m_window->contentItem(), all);
    QJsonArray showing;
    // A name is listed once, even when several shown objects carry it.
    for (QObject *o : all)
        if (kDialogNames.contains(o->objectName()) && isShown(o) && !showing.contains(o->objectName()))
            showing.append(o->objectName());
    QJsonObject r = ok();
    r["showing"] = showing;
    return r;
}

// Resident memory now and at its peak, in kilobytes, from /proc/self/status.
static std::pair<qint64, qint64> residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Both stay -1 when the file cannot be opened or has no such line.
    qint64 rss = -1, peak = -1;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The label is six characters long, so "VmRSS:  1234 kB" is cut to "1234 kB" and its
            // first word gives 1234.
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').first().toLongLong();
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return { rss, peak };
}

QJsonObject AutomationBridge::stats() const
{
    std::vector<double> work = FrameClock::instance().recentFrameWorkMs();
    // The percentiles and the maximum below read by position and need ascending order.
    std::sort(work.begin(), work.end());
    auto at
        = [&work](double q) { return work.empty() ? 0.0 : work[std::size_t(q * double(work.size() - 1))]; };
    const auto [rss, peak] = residentKb();
    QJsonObject r = ok();
    r["frames"] = int(work.size());
    r["frameWorkP50Ms"] = at(0.5);
    r["frameWorkP99Ms"] = at(0.99);
    r["frameWorkMaxMs"] = work.empty() ? 0.0 : work.back();
    r["rssKb"] = rss;
    r["peakRssKb"] = peak;
    r["firstMainMenuMs"] = m_firstMainMenuMs;
    QJsonObject phases;
    // Should a phase be marked twice, the later entry in the list replaces the earlier one.
    for (const auto &[phase, ms] : StartupTrace::marks())
        phases[phase] = ms;
    r["startupPhases"] = phases;
    r["preferenceWrites"] = SharedPreferences::writeCount();
    return r;
}

QJsonObject AutomationBridge::handle(const QJsonObject &command)
{
    // A missing cmd reads as an empty string, matches no branch and ends in the unknown command
    // reply.
    const QString cmd = command.value("cmd").toString();
    if (cmd == QLatin1String("page")) {
        QJsonObject r = ok();
        r["page"] = SharedResources::CURRENT_PAGE;
        return r;
    }
    if (cmd == QLatin1String("find"))
        return describe(find(command.value("name").toString()));
    if (cmd == QLatin1String("click"))
        return click(command.value("name").toString());
    if (cmd == QLatin1String("type"))
        return type(command.value("name").toString(), command.value("text").toString(),
            command.value("submit").toBool());
    if (cmd == QLatin1String("key")) {
        // "back" is the one key accepted, and it is sent as Escape.
        if (command.value("key").toString() != QLatin1String("back"))
            return fail(QStringLiteral("unknown key"));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &press);
        QCoreApplication::sendEvent(m_window, &release);
        return ok();
    }
    if (cmd == QLatin1String("open")) {
        // Selects a page as its button would, for pages whose way in is not on screen yet.
        const QString page = command.value("page").toString();
        if (page.isEmpty())
            return fail(QStringLiteral("no page"));
        SharedResources::OnPageSelected(page);
        return ok();
    }
    if (cmd == QLatin1String("dialogs"))
        return dialogs();
    if (cmd == QLatin1String("texts"))
        return texts();
    if (cmd == QLatin1String("screenshot")) {
        const QString path = command.value("path").toString();
        if (path.isEmpty() || !m_window)
            return fail(QStringLiteral("no path"));
        // The format is fixed to PNG, whatever suffix the path has.
        if (!m_window->grabWindow().save(path, "PNG"))
            return fail(QStringLiteral("cannot write ") + path);
        return ok();
    }
    if (cmd == QLatin1String("resize")) {
        // The window manager's way of sizing the window; the window's minimum still holds.
        if (!m_window)
            return fail(QStringLiteral("no window"));
        // A missing side reads as 0 and is raised to the minimum. With a minimum of 400 by 600, a
        // request for 300 by 900 becomes 400 by 900.
        const QSize wanted(command.value("w").toInt(), command.value("h").toInt());
        m_window->resize(wanted.expandedTo(m_window->minimumSize()));
        QJsonObject r = ok();
        r["w"] = m_window->width();
        r["h"] = m_window->height();
        return r;
    }
    if (cmd == QLatin1String("stats")) {
        // The figures are taken before the reset, so the reply still covers the frames being
        // cleared.
        const QJsonObject r = stats();
        if (command.value("reset").toBool())
            FrameClock::instance().clearFrameWork();
        return r;
    }
    // Only the reply is made here; onReadyRead() does the leaving, so a direct call to handle()
    // does not end the application.
    if (cmd == QLatin1String("quit"))
        return ok();
    return fail(QStringLiteral("unknown command ") + cmd);
}

} // namespace lumeno
