#pragma once
// The subcommands of lumeno-wire, each taking its arguments and the standard streams.

#include <QByteArray>
#include <QStringList>
#include <QTextStream>

namespace lumeno::wire {

struct Streams
{
    QByteArray input; // standard input, read whole
    QTextStream &out;
    QTextStream &err;
};

// Returns the process exit code.
int run(const QStringList &args, Streams io);

} // namespace lumeno::wire
