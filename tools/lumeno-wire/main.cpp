// lumeno-wire: a developer's tool for the wire protocol.

#include "WireCommands.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumeno"));
    QTextStream out(stdout), err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    // Standard input is read only by the commands that take a document.
    QByteArray input;
    if (args.contains(QLatin1String("roundtrip"))) {
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly))
            input = in.readAll();
    }
    return lumeno::wire::run(args, {input, out, err});
}
