/*
 * Runs one lumeno-wire command line and returns its exit code: 0 for success, 1 when a conversion
 * or connection fails, 2 for wrong usage. run() first installs the shared data sources and writes
 * the general options into SharedData, because new envelopes take their defaults from there. The
 * record commands then look up a pair of closures by type name and work without the network. The
 * network commands parse their endpoint options, decode one envelope and install the endpoint
 * before they call the transport. request waits for a single reply, while pipeline runs an event
 * loop that the disconnect callback ends. Results go to io.out and diagnostics to io.err.
 */
#include "WireCommands.h"

#include "net/DataTransportDriver.h"
#include "net/NetEnvironment.h"
#include "net/TransportDriver.h"
#include "protocol/Codes.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/ProtocolRecords.h"
#include "protocol/Service.h"
#include "startup/Config.h"
#include "startup/SharedData.h"
#include "startup/SharedDataSources.h"

#include <QEventLoop>
#include <QStringDecoder>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>

namespace lumeno::wire {

namespace {

// The service is given a pointer, so the object is static and stays valid after the return. A
// later call overwrites its values in place.
void useEnvironment(const NetEnvironment &values)
{
    static FixedNetEnvironment net;
    net.values = values;
    Service<NetEnvironmentSource>::install(&net);
}

// Hides the record type behind text, so that a name typed by the user can select it at run time.
// An empty result from roundtrip means that decoding gave no value or that the value could not be
// encoded.
struct RecordOps
{
    std::function<std::optional<QString>(const QString &)> roundtrip;
    std::function<std::optional<QString>()> fresh;
};

// Built on the first call and constant from then on. The map is ordered, so the records command
// lists the names sorted.
const std::map<QString, RecordOps> &records()
{
    static const std::map<QString, RecordOps> table = [] {
        std::map<QString, RecordOps> t;
// Makes the type's own spelling the key and fixes T inside both closures. T {} is constructed when
// fresh is called, not when the table is built, so it sees the options that run() has applied.
#define LUMENO_WIRE_ENTRY(T)                                                                                 \
    t[QStringLiteral(#T)] = RecordOps { [](const QString &text) -> std::optional<QString> {                  \
                                           auto value = JsonHelper::GetObject<T>(text);                      \
                                           if (!value)                                                       \
                                               return std::nullopt;                                          \
                                           return JsonHelper::GetString(*value);                             \
                                       },                                                                    \
        []() { return JsonHelper::GetString(T {}); } };
        // A type added to this list gets roundtrip, new and its line in the records output with no
        // change here.
        LUMENO_WIRE_RECORDS(LUMENO_WIRE_ENTRY)
#undef LUMENO_WIRE_ENTRY
        return t;
    }();
    return table;
}

// Nothing ties this text to the parsing below, so a new option or command has to be added in both
// places.
const char kUsage[]
    = "usage: lumeno-wire [--user-id N] [--language CODE] [--country CODE] COMMAND\n"
      "commands:\n"
      "  roundtrip RECORD   decode standard input as RECORD and print it encoded again\n"
      "  new RECORD         print the JSON of a newly constructed RECORD\n"
      "  records            list the record names\n"
      "  request [--server HOST] [--port N] [--http URL] JSON\n"
      "                     send the envelope JSON as one request (socket link, then HTTP) and\n"
      "                     print the reply\n"
      "  pipeline [--server HOST] [--port N] JSON\n"
      "                     open a pipeline with the envelope JSON as handshake and print every\n"
      "                     received message on a line until the pipeline is lost\n";

// The endpoint options of the network commands; the rest of args is what remains.
std::optional<NetEnvironment> endpointOptions(QStringList &args, bool withHttp, Streams io)
{
    // Begins with the configured endpoint, and each option then replaces one field of it.
    NetEnvironment env;
    env.serverAddress = Config::SERVER_ADDRESS;
    env.serverPort = Config::SERVER_PORT;
    env.serverLink = Config::SERVER_LINK;
    env.debug = false; // link choice as in a release build: the socket link first
    // Stops at the first argument without a leading "--", which leaves the JSON in args. Every
    // option takes a value, so each pass removes two arguments from the caller's list.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        if (args.isEmpty()) {
            io.err << "lumeno-wire: " << opt << " needs a value\n";
            return std::nullopt;
        }
        const QString value = args.takeFirst();
        // Stays true for the text options. A port that is no number clears it, and so does an
        // unknown option or --http where withHttp is false.
        bool ok = true;
        if (opt == QLatin1String("--server"))
            env.serverAddress = value;
        else if (opt == QLatin1String("--port"))
            env.serverPort = value.toInt(&ok);
        else if (opt == QLatin1String("--http") && withHttp)
            env.serverLink = value;
        else
            ok = false;
        // A number alone is not enough for a port: "--port 70000" parses, but lies outside 1 to
        // 65535 and is refused.
        if (!ok || env.serverPort <= 0 || env.serverPort > 65535) {
            io.err << "lumeno-wire: bad option " << opt << " " << value << "\n";
            return std::nullopt;
        }
    }
    return env;
}

std::optional<DataClass> envelopeArgument(const QStringList &args, Streams io)
{
    // The JSON must arrive as one argument. If the shell splits it at its spaces, the count is
    // wrong and the usage is shown.
    if (args.size() != 1) {
        io.err << kUsage;
        return std::nullopt;
    }
    std::optional<DataClass> envelope = JsonHelper::GetObject<DataClass>(args.first());
    if (!envelope)
        io.err << "lumeno-wire: the argument is not a valid DataClass\n";
    return envelope;
}

int requestCommand(QStringList args, Streams io)
{
    const std::optional<NetEnvironment> env = endpointOptions(args, true, io);
    if (!env)
        return 2;
    const std::optional<DataClass> request = envelopeArgument(args, io);
    if (!request)
        return 2;
    // Must come before GetData, so that the transport finds the chosen endpoint.
    useEnvironment(*env);
    // Runs an event loop until the coroutine has finished, which turns the asynchronous request
    // into a plain call.
    const std::optional<DataClass> reply = QCoro::waitFor(TransportDriver::GetData(*request));
    if (!reply) {
        io.err << "lumeno-wire: no reply: neither " << env->serverAddress << ":" << env->serverPort << " nor "
               << env->serverLink << " answered\n";
        return 1;
    }
    const std::optional<QString> text = JsonHelper::GetString(*reply);
    if (!text) {
        io.err << "lumeno-wire: the reply cannot be encoded\n";
        return 1;
    }
    // This is the decoded reply encoded anew, not the bytes received; the pipeline command prints
    // the message text itself.
    io.out << *text << "\n";
    return 0;
}

// Prints what the pipeline brings and answers acknowledge requests, as the shell does.
class PipelinePrinter : public DataTransportDriver::IMessageReceivedListener,
                        public DataTransportDriver::IConnectionStateListener
{
public:
    PipelinePrinter(QTextStream &out, QEventLoop &loop)
        : m_out(out)
        , m_loop(loop)
    {
    }

    void OnMessageReceived(const QByteArray &message) override
    {
        QByteArray line = message;
        // Keeps each message on a single output line. In JSON a raw line break can only stand
        // between tokens, so a space in its place changes nothing.
        line.replace('\n', ' ');
        m_out << QString::fromUtf8(line) << "\n";
        // The command may run for a long time, and a program reading the output should get each
        // message as it arrives.
        m_out.flush();
        try {
            const std::optional<DataClass> envelope = JsonHelper::GetObject<DataClass>(message);
            if (envelope && envelope->gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE) {
                // The answer is a new envelope, so its other fields come from the shared defaults
                // and not from the message.
                DataClass ack;
                ack.gameRequest = Codes::GAME_REQUEST_GB_ACKNOWLEDGE;
                if (const std::optional<QByteArray> bytes = JsonHelper::GetUtf8(ack))
                    DataTransportDriver::WriteMessage(*bytes);
            }
        } catch (const JsonError &) {
            // Not an envelope: printed, nothing to answer.
        }
    }
    // Never set back to false, so after the loop it still tells whether there was a connection at
    // all.
    void OnPipelineConnected() override { connected = true; }
    // The only thing here that ends the loop in pipelineCommand. Connecting and reconnecting are
    // ignored, so the command waits through them.
    void OnPipelineDisconnected() override { m_loop.quit(); }
    void OnConnectingPipeline() override { }
    void OnReconnectingPipeline(int) override { }

    bool connected = false;

private:
    // References to objects of the caller, which must outlive the printer; pipelineCommand
    // declares its loop first for that reason.
    QTextStream &m_out;
    QEventLoop &m_loop;
};

int pipelineCommand(QStringList args, Streams io)
{
    // There is no HTTP fallback for a pipeline, so --http is refused here as a bad option.
    const std::optional<NetEnvironment> env = endpointOptions(args, false, io);
    if (!env)
        return 2;
    const std::optional<DataClass> handshake = envelopeArgument(args, io);
    if (!handshake)
        return 2;
    useEnvironment(*env);
    QEventLoop loop;
    PipelinePrinter printer(io.out, loop);
    // The listeners are set before SetupNetwork so that no early message or state change is
    // missed.
    DataTransportDriver::SetMainMessageListener(&printer);
    DataTransportDriver::SetMainConnectionStateListener(&printer);
    FrameClock::instance().start();
    DataTransportDriver::SetupNetwork(*handshake);
    loop.exec();
    FrameClock::instance().stop();
    // The printer is a local object, so the driver must drop both pointers before this function
    // returns.
    DataTransportDriver::SetMainMessageListener(nullptr);
    DataTransportDriver::SetMainConnectionStateListener(nullptr);
    if (!printer.connected) {
        io.err << "lumeno-wire: no pipeline to " << env->serverAddress << ":" << env->serverPort << "\n";
        return 1;
    }
    // Losing the pipeline after it was open is the normal end, hence exit code 0. The note goes to
    // io.err, so io.out holds only messages.
    io.err << "lumeno-wire: the pipeline was lost\n";
    return 0;
}

} // namespace

int run(const QStringList &argsIn, Streams io)
{
    QStringList args = argsIn;
    // The tool shows no interface texts: the language only travels in the envelopes.
    struct NoTexts : LocalizedTexts
    {
        void load(const QString &) override { }
    };
    // Static because the service keeps the pointer after run() returns. It has to be installed
    // before SetAppData, which asks for the texts of the stored language.
    static NoTexts noTexts;
    Service<LocalizedTexts>::install(&noTexts);
    installSharedDataSources();
    // Runs before the options are read, so that their values replace the start-up ones.
    SharedData::SetAppData();

    // Takes only the options in front of the command. In "--user-id 7 request --port 9 JSON" this
    // loop consumes --user-id 7, and endpointOptions later consumes --port 9.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        // Checked before the test for a value, because --help takes none. Asked-for usage goes to
        // io.out with code 0, while usage after a mistake goes to io.err with code 2.
        if (opt == QLatin1String("--help")) {
            io.out << kUsage;
            return 0;
        }
        if (args.isEmpty()) {
            io.err << "lumeno-wire: " << opt << " needs a value\n";
            return 2;
        }
        const QString value = args.takeFirst();
        if (opt == QLatin1String("--user-id")) {
            bool ok = false;
            SharedData::UserData::UserId = value.toInt(&ok);
            if (!ok) {
                io.err << "lumeno-wire: --user-id takes an integer\n";
                return 2;
            }
        } else if (opt == QLatin1String("--language")) {
            SharedData::UserData::Language = value;
        } else if (opt == QLatin1String("--country")) {
            SharedData::Country = value;
        } else {
            io.err << "lumeno-wire: unknown option " << opt << "\n" << kUsage;
            return 2;
        }
    }

    if (args.isEmpty()) {
        io.err << kUsage;
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("request"))
        return requestCommand(args, io);
    if (command == QLatin1String("pipeline"))
        return pipelineCommand(args, io);
    if (command == QLatin1String("records")) {
        for (const auto &[name, ops] : records())
            io.out << name << "\n";
        return 0;
    }
    // With no record name, or more than one, these two commands fall through to the usage at the
    // end, as an unknown command does.
    if ((command == QLatin1String("roundtrip") || command == QLatin1String("new")) && args.size() == 1) {
        auto it = records().find(args.first());
        if (it == records().end()) {
            io.err << "lumeno-wire: unknown record " << args.first() << " (see: lumeno-wire records)\n";
            return 2;
        }
        std::optional<QString> result;
        if (command == QLatin1String("new")) {
            result = it->second.fresh();
        } else {
            // Stateless makes a character cut off at the end of the input an error, where a
            // stateful decoder would wait for more bytes.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // Decoding is lazy and happens on the conversion to QString. With auto in its place,
            // hasError would be asked before anything was decoded.
            const QString text = utf8.decode(io.input);
            if (utf8.hasError()) {
                io.err << "lumeno-wire: the input is not valid UTF-8\n";
                return 1;
            }
            result = it->second.roundtrip(text);
            if (!result) {
                io.err << "lumeno-wire: the input is not a valid " << args.first() << "\n";
                return 1;
            }
        }
        // Only new can get here without a result, as roundtrip has already returned.
        if (!result) {
            io.err << "lumeno-wire: the record cannot be encoded\n";
            return 1;
        }
        io.out << *result << "\n";
        return 0;
    }
    io.err << kUsage;
    return 2;
}

} // namespace lumeno::wire
