#pragma once
// The subcommands of lumeno-wire, each taking its arguments and the standard streams.

#include <QStringList>
#include <QTextStream>

namespace lumeno::wire {

struct Streams
{
    QTextStream &in;
    QTextStream &out;
    QTextStream &err;
};

// Returns the process exit code.
int run(const QStringList &args, Streams io);

} // namespace lumeno::wire
