#pragma once
// The pipeline: one long-lived TCP connection per process over which the lobby, the games and
// the chat rooms exchange framed messages. A page opens it with a handshake envelope; a reader
// thread frames every received body into a locked queue, and once per frame the main thread
// hands each body to the main listener (the shell) and then to the secondary listener (the page
// on screen). Writes are serialised. Opening never blocks its caller: the connect runs on the
// network layer's thread. There is no automatic reconnection: a lost pipeline is reported once,
// on the main thread, to the main connection-state listener.
//
// Listeners are not owned; one that goes away removes itself first.

#include "net/NetEnvironment.h"
#include "protocol/DataClass.h"
#include "protocol/Timings.h"

#include <QByteArray>
#include <QString>

namespace lumeno {

class DataTransportDriver
{
public:
    class IMessageReceivedListener
    {
    public:
        virtual ~IMessageReceivedListener() = default;
        // One received body. The same bytes go to both listeners; they are not to be modified.
        virtual void OnMessageReceived(const QByteArray &message) = 0;
    };

    class IConnectionStateListener
    {
    public:
        virtual ~IConnectionStateListener() = default;
        virtual void OnPipelineConnected() = 0;
        virtual void OnPipelineDisconnected() = 0;
        virtual void OnConnectingPipeline() = 0;
        // Part of the listener's contract; the driver never reconnects by itself, so never calls it.
        virtual void OnReconnectingPipeline(int retryNumber) = 0;
    };

    // The game server's host name (also the socket link's).
    static QString GetServerAddress();

    // Opens a new pipeline and sends data as the handshake; returns at once. The old pipeline
    // (or an open still in progress) is closed before it returns, and from then on IsConnecting()
    // is true. The connect and the handshake run on the network layer's thread. On the main
    // thread, in later frames: OnConnectingPipeline, then OnPipelineConnected or the loss for a
    // failure (no connection within the pipeline connect timeout, handshake write failed).
    // Whatever an open superseded by a newer one still finds is dropped: it never closes,
    // replaces or reports on the newer pipeline, and its messages are not delivered. Disconnect
    // while connecting gives the open up; the loss is reported as for an open pipeline.
    static void SetupNetwork(const DataClass &data);
    // The same with the server address and timings already taken on the main thread, for a
    // caller on another thread.
    static void SetupNetwork(
        const DataClass &data, const NetEnvironment &environment, const Timings &timings);

    // Sends one frame with the text's UTF-8 bytes; with no open pipeline, or when the write
    // fails, the loss is reported.
    static void WriteMessage(const QString &text);
    static void WriteMessage(const QByteArray &utf8);

    static bool IsConnected();
    static bool IsConnecting();

    // Closes the pipeline (or gives up the open in progress) without telling anyone; the reader
    // that was blocked on it, or the open, then ends and reports the loss on the main thread.
    static void Disconnect();
    // Closes the pipeline and calls OnPipelineDisconnected on the main connection-state listener.
    static void NotifyPipelineDisconnected();
    // While the loss is reported (and until the next one): true when the client itself closed
    // that pipeline with Disconnect, false when the server, the network or a failed open ended it.
    static bool LossWasRequested();

    static void SetMainMessageListener(IMessageReceivedListener *listener);
    static void SetSecondaryMessageListener(IMessageReceivedListener *listener);
    static void SetMainConnectionStateListener(IConnectionStateListener *listener);
    static void SetSecondaryConnectionStateListener(IConnectionStateListener *listener);
    static IMessageReceivedListener *MainMessageListener();
    static IMessageReceivedListener *SecondaryMessageListener();
    // The page on screen is being replaced: the messages that follow are kept for the next
    // secondary listener that registers (not the one listening now) and handed to it, oldest
    // first, at the next delivery, so nothing the server sends between the lobby state and the
    // new page's first frame is lost. Main thread; a new pipeline ends the hold.
    static void HoldForNextListener();
    // Bodies kept for the next listener so far (diagnostics and tests).
    static int HeldMessageCount();

    // The per-frame delivery (connected to the frame clock once a listener or pipeline exists):
    // every body queued before the call, oldest first, to the main then the secondary listener.
    static void DeliverPendingMessages();
    // Bodies received and not yet delivered.
    static int PendingMessageCount();
    // Reader threads that have not ended yet (diagnostics and tests).
    static int RunningReaders();
};

} // namespace lumeno
