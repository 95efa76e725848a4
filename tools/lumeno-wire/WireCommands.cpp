#include "WireCommands.h"

#include "protocol/JsonHelper.h"
#include "protocol/ProtocolRecords.h"
#include "startup/SharedData.h"

#include <QStringDecoder>

#include <functional>
#include <map>
#include <optional>

namespace lumeno::wire {

namespace {

struct RecordOps
{
    std::function<std::optional<QString>(const QString &)> roundtrip;
    std::function<std::optional<QString>()> fresh;
};

const std::map<QString, RecordOps> &records()
{
    static const std::map<QString, RecordOps> table = [] {
        std::map<QString, RecordOps> t;
#define LUMENO_WIRE_ENTRY(T)                                                                       \
    t[QStringLiteral(#T)] = RecordOps{                                                             \
        [](const QString &text) -> std::optional<QString> {                                        \
            auto value = JsonHelper::GetObject<T>(text);                                           \
            if (!value)                                                                            \
                return std::nullopt;                                                               \
            return JsonHelper::GetString(*value);                                                  \
        },                                                                                         \
        []() { return JsonHelper::GetString(T{}); }};
        LUMENO_WIRE_RECORDS(LUMENO_WIRE_ENTRY)
#undef LUMENO_WIRE_ENTRY
        return t;
    }();
    return table;
}

const char kUsage[] =
    "usage: lumeno-wire [--user-id N] [--language CODE] [--country CODE] COMMAND\n"
    "commands:\n"
    "  roundtrip RECORD   decode standard input as RECORD and print it encoded again\n"
    "  new RECORD         print the JSON of a newly constructed RECORD\n"
    "  records            list the record names\n";

} // namespace

int run(const QStringList &argsIn, Streams io)
{
    QStringList args = argsIn;
    SharedData::SetAppData();

    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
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
    if (command == QLatin1String("records")) {
        for (const auto &[name, ops] : records())
            io.out << name << "\n";
        return 0;
    }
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
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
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
