// lumeno-wire: a developer's tool for the wire protocol.

#include "WireCommands.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumeno"));
    QTextStream in(stdin), out(stdout), err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return lumeno::wire::run(args, {in, out, err});
}
