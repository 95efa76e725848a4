#pragma once
// What every game page shares: it takes the pipeline's messages while it lives (the secondary
// listener, cleared again as it goes), it asks before leaving the match (the shell's shared
// quit-game dialog, or the page's own while there is none), it gets the frame clock's frames,
// and it writes its records on the match's pipeline. A page adds its own messages and drawing.
//
// A page names it lumeno::GamePage in its list of bases: the QML type registrar finds a base
// class of another module only by its full name (the page's type would lose its base's
// properties in the QML tooling).
//
// catchingUp() marks the messages a page is handed to catch up on a match it comes back to:
// each belongs on the board at once, so a page asks it before what only animates or sounds
// (blinks, falls, flights, cues). It is set while the match state says so: from the settings
// that answer a pipeline gone back to its match until the server's word that the page is caught
// up; the audio cues stay silent meanwhile.

#include "match/common/MatchServices.h"
#include "net/DataTransportDriver.h"
#include "protocol/JsonHelper.h"
#include "protocol/Service.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace lumeno {

class GamePage : public QObject, public QQmlParserStatus, public DataTransportDriver::IMessageReceivedListener
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool quitDialogVisible READ quitDialogVisible NOTIFY quitDialogChanged)

public:
    // A player's picture the server does not have yet is asked again this often.
    static constexpr double kAvatarRetrySeconds = 0.4;

    ~GamePage() override;

    // The page's back button: the click, then the question whether to leave the match.
    Q_INVOKABLE virtual void back();
    // The page's own quit-game dialog: leave the match, or stay.
    Q_INVOKABLE void confirmQuit();
    Q_INVOKABLE void cancelQuit();
    bool quitDialogVisible() const { return m_quitDialog; }

    // While true the page is being handed messages it missed, to apply without animations and
    // sounds.
    bool catchingUp() const { return m_catchingUp; }
    void setCatchingUp(bool catchingUp) { m_catchingUp = catchingUp; }

    void classBegin() override { }
    void componentComplete() override { }

signals:
    void quitDialogChanged();

protected:
    // Whether the page takes the pipeline's messages; a page that shows no match takes none.
    enum class Messages { Listen, None };

    // Listens to the pipeline from here on (unless told otherwise) and gets every frame
    // (onFrame).
    explicit GamePage(QObject *parent = nullptr, Messages messages = Messages::Listen);

    // Asks whether to leave the match, without the click.
    void askToQuit();
    // What leaving the match is once the player has confirmed it: the pipeline closes and the
    // shell takes the player on.
    virtual void leaveMatch();
    // The device back key, asked before the shell answers it with the quit-game dialog: true
    // when the page has used it (closed a panel of its own, say).
    virtual bool backKey() { return false; }
    // One frame of the frame clock, dt seconds after the previous one.
    virtual void onFrame(double dt) { Q_UNUSED(dt) }

    // Writes a record on the match's pipeline (a record that cannot be encoded is logged and
    // nothing is sent).
    template <class Record> static void send(const Record &record)
    {
        if (const std::optional<QByteArray> bytes = JsonHelper::GetUtf8(record))
            if (MatchServices *match = Service<MatchServices>::get())
                match->write(*bytes);
    }
    // The shell's toast over the page, for `seconds`.
    static void toast(const QString &text, double seconds);
    // Tells the server that the page is on screen and takes the match's messages.
    static void gameReady();
    // The gamer tag of a seat, empty for a seat the match has no tag for.
    static QString gamerTag(int seat);
    // Fetches a player's picture, asking again until the server has one, keeps it in the avatar
    // cache and hands `shown` its image URL (the page's image `imageName`) while the page lives.
    void fetchAvatar(int playerId, const QString &imageName, std::function<void(const QUrl &)> shown);

private:
    void setQuitDialog(bool visible);

    const Messages m_messages;
    bool m_quitDialog = false;
    bool m_catchingUp = false;
};

} // namespace lumeno
