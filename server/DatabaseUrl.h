#pragma once
// The database the server keeps its data in, as the operator names it: an SQLite file or a
// PostgreSQL URL that may carry a password. The password never reaches a log line or an error
// text, and the URL need not be on the command line (where every user of the machine can read
// it in the process list).

#include <QString>
#include <QStringList>

namespace lumeno::server {

// The environment variable that may hold the database (file name or URL).
inline constexpr char kDatabaseEnvVar[] = "LUMENO_SERVER_DB";

// The text with the password of a database URL replaced by "***": the user-info password
// (scheme://user:password@host/...) and any password=... parameter of the query. A file name
// or a URL without a password comes back unchanged.
QString redactDatabaseUrl(const QString &database);

// `text` (an error or a log line) with every appearance of the database URL's password replaced
// by "***", for messages that a driver or a library wrote.
QString scrubDatabaseSecret(const QString &text, const QString &database);

// The passwords a database URL carries (as written, and percent-decoded where that differs).
QStringList databasePasswords(const QString &database);

// Which database to use: the command line wins, then the environment variable, then the
// settings file; empty values count as not given.
QString chooseDatabase(const QString &commandLine, const QString &environment, const QString &settingsFile,
    const QString &fallback);

} // namespace lumeno::server
