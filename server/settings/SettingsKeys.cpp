/*
 * Builds the table of the keys a settings file may hold, each with its path, its restart mark and
 * three functions: one reads a TOML node into the options, one compares two sets of options, one
 * copies the value from one set to another. Small builders make the entries, mostly from a pointer
 * to an options member, and shared readers check type and range. A reader that refuses a value
 * adds a problem and returns nothing, so its callers simply skip the assignment. SettingsFile
 * walks the document, looks each path up in this table and drops the whole set if a problem was
 * added.
 */
#include "settings/SettingsKeys.h"

#include "Avatars.h"
#include "ProxyHeader.h"
#include "protocol/GameCatalogue.h"

#include <QTimeZone>

#include <array>
#include <optional>

namespace lumeno::server {

QString SettingsProblem::text() const
{
    // Gives lines such as "lumeno.toml:12: server.port: must be ...". Key and reason go in with
    // one arg call, so a percent sign and digit inside the key is not taken for the reason's
    // place.
    return QStringLiteral("%1:%2: %3: %4").arg(file).arg(line).arg(key, reason);
}

// Reads a whole number between min and max, both included. The problem is added here, so a caller
// that gets nothing back must not report it again.
std::optional<qint64> readInteger(
    const toml::node &n, SettingsProblems &p, const QString &path, qint64 min, qint64 max)
{
    // value_exact takes only a TOML integer: 5.0 or "5" comes back empty and gets the same message
    // as a number out of range.
    const auto v = n.value_exact<int64_t>();
    if (!v || *v < min || *v > max) {
        p.add(n, path, QStringLiteral("must be a whole number from %1 to %2").arg(min).arg(max));
        return std::nullopt;
    }
    return qint64(*v);
}

// Refuses numbers, dates and booleans instead of turning them into text. An empty text passes;
// callers that cannot take one check for it themselves.
std::optional<QString> readString(const toml::node &n, SettingsProblems &p, const QString &path)
{
    if (!n.is_string()) {
        p.add(n, path, QStringLiteral("must be a text in quotes"));
        return std::nullopt;
    }
    return QString::fromStdString(std::string(n.as_string()->get()));
}

// A text for players: one text for both languages, or { en = "...", fa = "..." }.
std::optional<LocalizedText> readLocalized(const toml::node &n, SettingsProblems &p, const QString &path)
{
    if (n.is_string())
        return LocalizedText(QString::fromStdString(std::string(n.as_string()->get())));
    const toml::table *t = n.as_table();
    if (!t) {
        p.add(n, path, QStringLiteral("must be a text, or a table with the texts en and fa"));
        return std::nullopt;
    }
    LocalizedText out;
    // Cleared by a fault without leaving the loop, so one pass reports each bad entry of the
    // table.
    bool ok = true;
    for (auto &&[key, value] : *t) {
        const QString name = QString::fromStdString(std::string(key.str()));
        // Read before the name is looked at, so de = 5 is reported as not being a text, and de =
        // "x" as an unknown language.
        const auto text = readString(value, p, path + QLatin1Char('.') + name);
        if (!text) {
            ok = false;
        } else if (name == QLatin1String("en")) {
            out.en = *text;
        } else if (name == QLatin1String("fa")) {
            out.fa = *text;
        } else {
            p.add(value, path + QLatin1Char('.') + name, QStringLiteral("unknown language (en or fa)"));
            ok = false;
        }
    }
    // Asked only when the entries themselves were good: en = 5 next to an fa text has its own
    // problem already and would get a second, misleading one. An empty table passes and gives an
    // empty text, and en alone passes as well.
    if (ok && out.en.isEmpty() && !out.fa.isEmpty()) {
        p.add(n, path + QStringLiteral(".en"), QStringLiteral("the English text is missing"));
        ok = false;
    }
    if (!ok)
        return std::nullopt;
    return out;
}

namespace {

// Makes the entry for a key that maps to one member. Comparing and copying follow from the member
// pointer, so the builders below supply only the reading; T needs == and assignment. A key that
// fills two members, or one entry of a map, builds its SettingKey by hand instead.
template <typename T>
SettingKey row(const char *path, T ServerOptions::*member, bool restart,
    std::function<void(const toml::node &, ServerOptions &, SettingsProblems &, const QString &)> read)
{
    // The functions capture the pointer to member and no options object, so one entry works on
    // whichever sets of options are passed in.
    return SettingKey { QString::fromLatin1(path), restart, std::move(read),
        [member](const ServerOptions &a, const ServerOptions &b) { return a.*member == b.*member; },
        [member](const ServerOptions &from, ServerOptions &to) { to.*member = from.*member; } };
}

// A whole number in the file's unit; the member holds it times `unit` (milliseconds for a key
// in minutes, …).
template <typename T>
SettingKey number(
    const char *path, T ServerOptions::*member, qint64 min, qint64 max, qint64 unit = 1, bool restart = false)
{
    // min and max apply to the number as written, before the multiplication:
    // moderation.mute_minutes = 90 is checked against 1 to 525600 and stored as 90 * 60000 =
    // 5400000. T has to be wide enough for max times unit, since the cast checks nothing.
    return row(path, member, restart,
        [member, min, max, unit](
            const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            if (const auto v = readInteger(n, p, k, min, max))
                o.*member = T(*v * unit);
        });
}

// For whole numbers stored in the file's own unit whose change waits for a restart:
// SettingsFile::keepRestartValues lists such a key and puts the running value back. The member is
// auto so that number can work out its type.
SettingKey restartNumber(const char *path, auto member, qint64 min, qint64 max)
{
    return number(path, member, min, max, 1, true);
}

SettingKey flag(const char *path, bool ServerOptions::*member)
{
    return row(path, member, false,
        [member](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            // Exact again, so 1 and "true" are refused rather than converted.
            if (const auto v = n.value_exact<bool>())
                o.*member = *v;
            else
                p.add(n, k, QStringLiteral("must be true or false"));
        });
}

// Takes the text as it stands, empty or not. Restart is a parameter because the texts differ in
// it: server.db waits for the next start, server.country does not.
SettingKey text(const char *path, QString ServerOptions::*member, bool restart = false)
{
    return row(path, member, restart,
        [member](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            if (const auto v = readString(n, p, k))
                o.*member = *v;
        });
}

// Replaces both languages at once. readLocalized starts from a new text, so a file that gives only
// en does not keep the fa text of the base options.
SettingKey localized(const char *path, LocalizedText ServerOptions::*member)
{
    return row(path, member, false,
        [member](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            if (const auto v = readLocalized(n, p, k))
                o.*member = *v;
        });
}

SettingKey address(const char *path, QHostAddress ServerOptions::*member)
{
    return row(path, member, true,
        [member](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            const auto v = readString(n, p, k);
            QHostAddress a;
            // The text is parsed into a local, so a bad one never touches the member. When
            // readString failed, v is empty and both branches are passed by, which keeps the value
            // from being reported twice.
            if (v && !a.setAddress(*v))
                p.add(n, k, QStringLiteral("not an IP address"));
            else if (v)
                o.*member = a;
        });
}

// A list of texts, each read as a text and then checked by `problem` (an empty answer: fine); the
// first fault is reported where it stands and the list is not taken.
template <class Check>
std::optional<QStringList> readTextList(
    const toml::node &n, SettingsProblems &p, const QString &k, const QString &mustBe, Check problem)
{
    const toml::array *a = n.as_array();
    if (!a) {
        p.add(n, k, mustBe);
        return std::nullopt;
    }
    // An empty list in the file is a good answer: it comes back as an empty list, not as nothing,
    // and so replaces the entries of the base options.
    QStringList out;
    for (const toml::node &item : *a) {
        const auto v = readString(item, p, k);
        if (!v)
            return std::nullopt;
        // The problem names the path of the list, while the node handed over is the single entry,
        // so its place in the file can be found.
        if (const QString fault = problem(*v); !fault.isEmpty()) {
            p.add(item, k, fault);
            return std::nullopt;
        }
        out.append(*v);
    }
    return out;
}

// Accepts empty and repeated texts: the check passed here finds no fault in anything, so only the
// type of each entry counts.
SettingKey textList(const char *path, QStringList ServerOptions::*member)
{
    return row(path, member, false,
        [member](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            if (auto list = readTextList(n, p, k, QStringLiteral("must be a list of texts, [\"...\", ...]"),
                    [](const QString &) { return QString(); }))
                o.*member = *list;
        });
}

// Addresses and networks ("10.0.0.5", "10.0.1.0/24"), read at start.
SettingKey addressList(const char *path, QStringList ServerOptions::*member)
{
    return row(path, member, true,
        [member](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            auto list = readTextList(n, p, k,
                QStringLiteral("must be a list of addresses or networks, [\"10.0.0.5\", ...]"),
                [](const QString &v) {
                    // Each entry is checked in a list of its own, so the message can name the one
                    // that failed.
                    return ProxyTrust::invalidEntries({ v }).isEmpty()
                        ? QString()
                        : QStringLiteral("%1 is neither an IP address nor a network").arg(v);
                });
            if (!list)
                return;
            // Outer spaces are cut after the check, so what is stored is the bare address or
            // network.
            for (QString &address : *list)
                address = address.trimmed();
            o.*member = *list;
        });
}

// Rights: account ids, or gamer tags that are bound to their holder's id when read.
SettingKey rights(const char *path, QStringList ServerOptions::*tags, QSet<int> ServerOptions::*ids)
{
    // Built by hand because one key fills two members, and comparing or copying must treat them as
    // a pair. Tags stay names here; SettingsFile::bindRights later adds the ids of the accounts
    // that hold them.
    return SettingKey { QString::fromLatin1(path), false,
        [tags, ids](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            const toml::array *a = n.as_array();
            if (!a) {
                p.add(n, k, QStringLiteral("must be a list of account ids or gamer tags, [12, \"name\"]"));
                return;
            }
            // [12, "name"] ends as the id 12 in byId and the tag name in byTag. Both are collected
            // aside, so a fault halfway through leaves the rights in the options untouched. The
            // set drops repeated ids; repeated tags stay in the list.
            QStringList byTag;
            QSet<int> byId;
            for (const toml::node &item : *a) {
                if (item.is_integer()) {
                    // 0x7fffffff is 2147483647, the largest 32-bit int, so the cast below cannot
                    // change the id.
                    const auto id = readInteger(item, p, k, 1, 0x7fffffff);
                    if (!id)
                        return;
                    byId.insert(int(*id));
                } else if (const auto tag = readString(item, p, k); tag && !tag->trimmed().isEmpty()) {
                    byTag.append(tag->trimmed());
                } else {
                    // Without a tag, readString has reported the entry already. Only a tag that is
                    // empty or made of spaces still needs its problem.
                    if (tag)
                        p.add(item, k, QStringLiteral("an empty gamer tag"));
                    return;
                }
            }
            // Both are replaced, even when one is empty, so a list in the file leaves no right
            // over from the base options.
            o.*tags = byTag;
            o.*ids = byId;
        },
        [tags, ids](const ServerOptions &a, const ServerOptions &b) {
            return a.*tags == b.*tags && a.*ids == b.*ids;
        },
        [tags, ids](const ServerOptions &from, ServerOptions &to) {
            to.*tags = from.*tags;
            to.*ids = from.*ids;
        } };
}

SettingKey entryFees()
{
    return row("matches.entry_fee", &ServerOptions::entryFees, false,
        [](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            const toml::table *t = n.as_table();
            if (!t) {
                p.add(n, k, QStringLiteral("must be a table of game keys and cups"));
                return;
            }
            // Starts from the fees already in the options, so a table that names one game changes
            // that one and leaves the others. The copy is put back only after the last entry has
            // passed.
            QMap<QString, int> fees = o.entryFees;
            for (auto &&[key, value] : *t) {
                const QString game = QString::fromStdString(std::string(key.str()));
                const QString at = k + QLatin1Char('.') + game;
                // Without this a misspelt key would sit in the map with no game to use it. The
                // first fault ends the reading of this key.
                if (!GameCatalogue::byKey(game)) {
                    p.add(value, at, QStringLiteral("no game has this key"));
                    return;
                }
                const auto cups = readInteger(value, p, at, 0, 1000);
                if (!cups)
                    return;
                fees.insert(game, int(*cups));
            }
            o.entryFees = fees;
        });
}

// Unlike the entry fees, the list in the file replaces the offers of the base options as a whole.
// A fault does not end the reading: the loop goes on through the remaining offers, so one attempt
// shows the problems of several.
SettingKey products()
{
    return row("store.products", &ServerOptions::products, false,
        [](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            const toml::array *a = n.as_array();
            if (!a || !a->is_array_of_tables()) {
                p.add(n, k, QStringLiteral("must be a list of [[store.products]] tables"));
                return;
            }
            static const QStringList categories = { QStringLiteral("video_ad"), QStringLiteral("ticket"),
                QStringLiteral("subscription"), QStringLiteral("product") };
            QList<ProductOffer> out;
            QStringList skus;
            // p may hold problems from keys read earlier, so this key is judged by whether the
            // count grew while it was read, not by whether the list is empty.
            const int before = int(p.list().size());
            for (size_t i = 0; i < a->size(); ++i) {
                // as_table cannot give null here, because is_array_of_tables has looked at each
                // element above.
                const toml::table &t = *a->get(i)->as_table();
                // Counted from 1 for people: the sku of the second offer is reported as
                // store.products[2].sku.
                const QString at = QStringLiteral("%1[%2]").arg(k).arg(i + 1);
                ProductOffer offer;
                bool hasSku = false, hasCategory = false, hasName = false;
                for (auto &&[key, value] : t) {
                    const QString name = QString::fromStdString(std::string(key.str()));
                    const QString here = at + QLatin1Char('.') + name;
                    if (name == QLatin1String("sku")) {
                        const auto v = readString(value, p, here);
                        // skus holds those of the offers read so far, so of two equal ones the
                        // second is reported. The comparison minds upper and lower case.
                        if (v && (v->isEmpty() || skus.contains(*v)))
                            p.add(value, here,
                                v->isEmpty() ? QStringLiteral("empty") : QStringLiteral("used twice"));
                        else if (v)
                            skus.append(offer.sku = *v);
                        // Set for a bad value as well, so a sku that was given but refused does
                        // not also raise the message about missing keys. Category and name do the
                        // same.
                        hasSku = true;
                    } else if (name == QLatin1String("category")) {
                        const auto v = readString(value, p, here);
                        if (v && !categories.contains(*v))
                            p.add(value, here,
                                QStringLiteral("must be one of ") + categories.join(QStringLiteral(", ")));
                        else if (v)
                            offer.category = *v;
                        hasCategory = true;
                    } else if (name == QLatin1String("name")) {
                        if (const auto v = readLocalized(value, p, here))
                            offer.name = *v;
                        hasName = true;
                    } else if (name == QLatin1String("tier")) {
                        if (const auto v = readInteger(value, p, here, 1, 100))
                            offer.tier = int(*v);
                    } else if (name == QLatin1String("coins")) {
                        if (const auto v = readInteger(value, p, here, 0, 100000000))
                            offer.coins = int(*v);
                    } else if (name == QLatin1String("price")) {
                        // value instead of value_exact, so a price written as 5 is taken as well
                        // as 4.99.
                        const auto v = value.value<double>();
                        if (!v || *v < 0 || *v > 1e9)
                            p.add(value, here, QStringLiteral("must be a number from 0 to 1000000000"));
                        else
                            offer.price = *v;
                    } else {
                        p.add(value, here, QStringLiteral("unknown key"));
                    }
                }
                // Tier, coins and price may be left out; the offer then keeps what ProductOffer
                // starts with.
                if (!hasSku || !hasCategory || !hasName)
                    p.add(t, at, QStringLiteral("needs sku, category and name"));
                out.append(offer);
            }
            // One fault keeps the whole list out; the good offers are not taken on their own.
            if (int(p.list().size()) == before)
                o.products = out;
        });
}

// Needs at least one prize and replaces the whole list. Faults are gathered and counted as for the
// products, so a bad prize does not hide the problems of the next one.
SettingKey prizes()
{
    return row("lottery.prizes", &ServerOptions::lotteryPrizes, false,
        [](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            const toml::array *a = n.as_array();
            if (!a || !a->is_array_of_tables() || a->empty()) {
                p.add(n, k, QStringLiteral("must be one or more [[lottery.prizes]] tables"));
                return;
            }
            QList<PrizeOffer> out;
            const int before = int(p.list().size());
            for (size_t i = 0; i < a->size(); ++i) {
                const toml::table &t = *a->get(i)->as_table();
                const QString at = QStringLiteral("%1[%2]").arg(k).arg(i + 1);
                PrizeOffer prize;
                for (auto &&[key, value] : t) {
                    const QString name = QString::fromStdString(std::string(key.str()));
                    const QString here = at + QLatin1Char('.') + name;
                    if (name == QLatin1String("name")) {
                        if (const auto v = readLocalized(value, p, here))
                            prize.name = *v;
                    } else if (name == QLatin1String("description")) {
                        if (const auto v = readLocalized(value, p, here))
                            prize.description = *v;
                    } else {
                        p.add(value, here, QStringLiteral("unknown key"));
                    }
                }
                // Looks at the resulting name and not at a flag, which catches a missing name and
                // an empty one alike. A name of the wrong type gets this problem on top of the one
                // from readLocalized. The description may be left out.
                if (prize.name.isEmpty())
                    p.add(t, at + QStringLiteral(".name"), QStringLiteral("a prize needs a name"));
                out.append(prize);
            }
            if (int(p.list().size()) == before)
                o.lotteryPrizes = out;
        });
}

// Loads the avatars while the file is being read, so a directory that cannot be loaded refuses the
// file at once instead of showing up later. The path and the loaded avatars are two members that
// have to change together, which is why this entry is built by hand.
SettingKey avatarsDirectory()
{
    return SettingKey { QStringLiteral("avatars.directory"), false,
        [](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            const auto dir = readString(n, p, k);
            if (!dir)
                return;
            // An empty text turns the directory off. Path and avatars both go, so that neither
            // outlives the other.
            if (dir->isEmpty()) {
                o.avatarsDirectory.clear();
                o.avatars.reset();
                return;
            }
            QString why;
            // Loaded into a local first: on failure the options keep their former path and
            // avatars, and the loader's own reason becomes the problem.
            auto loaded = Avatars::fromDirectory(*dir, &why);
            if (!loaded) {
                p.add(n, k, why);
                return;
            }
            o.avatarsDirectory = *dir;
            o.avatars = std::move(loaded);
        },
        [](const ServerOptions &a, const ServerOptions &b) {
            // Compares the path alone. Files changed inside the same directory do not show here,
            // but reading the key loads them again each time.
            return a.avatarsDirectory == b.avatarsDirectory;
        },
        [](const ServerOptions &from, ServerOptions &to) {
            to.avatarsDirectory = from.avatarsDirectory;
            to.avatars = from.avatars;
        } };
}

SettingKey timeZone()
{
    return row("leaderboards.time_zone", &ServerOptions::boardTimeZone, false,
        [](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            const auto v = readString(n, p, k);
            // The zone is made only to test the name; the options keep the text. What passes
            // depends on the time zone data of the machine, so a file accepted on one may be
            // refused on another.
            if (v && !QTimeZone(v->toLatin1()).isValid())
                p.add(n, k,
                    QStringLiteral("not a time zone this system knows (such as \"Asia/Tehran\" or \"UTC\")"));
            else if (v)
                o.boardTimeZone = *v;
        });
}

SettingKey weekStart()
{
    return row("leaderboards.week_starts", &ServerOptions::boardWeekStart, false,
        [](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            static const std::array<const char *, 7> days
                = { "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday" };
            const auto v = readString(n, p, k);
            if (!v)
                return;
            for (size_t i = 0; i < days.size(); ++i) {
                // Index plus one gives Monday 1 to Sunday 7, the numbering of Qt::DayOfWeek:
                // "Saturday" matches at i = 5 and stores 6. Case does not matter, but the day must
                // be written out; "sat" falls through to the problem below.
                if (v->compare(QLatin1String(days[i]), Qt::CaseInsensitive) == 0) {
                    o.boardWeekStart = int(i) + 1;
                    return;
                }
            }
            p.add(n, k, QStringLiteral("must be a day of the week in English (\"saturday\", …)"));
        });
}

SettingKey passwordHash()
{
    return row("operator.password_hash", &ServerOptions::operatorPasswordHash, false,
        [](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            const auto v = readString(n, p, k);
            // Looks only at the start of the text, which is enough to turn away a plain password
            // entered by mistake. An empty text passes and clears the hash.
            if (v && !v->isEmpty() && !v->startsWith(QLatin1String("$argon2id$")))
                p.add(n, k,
                    QStringLiteral("must be an Argon2id hash ($argon2id$...); make one with "
                                   "lumeno-server --hash-password"));
            else if (v)
                o.operatorPasswordHash = *v;
        });
}

// The bots' dial: "rating" (each match's bots set from the ratings of the people at the table)
// or a number from 0 (a beginner) to 1 (a strong player) for every bot.
SettingKey botStrength()
{
    return row("matches.bot_strength", &ServerOptions::botStrength, false,
        [](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            // value<double> converts whole numbers, so 0 and 1 work without a decimal point. The
            // range below is written as what must hold, so nan fails it and is refused; a number
            // in quotes is refused too.
            const auto number = n.value<double>();
            // -1.0 marks the rating mode. Numbers from the file must lie from 0 to 1, so it cannot
            // be mistaken for one of them.
            if (n.is_string() && n.as_string()->get() == "rating")
                o.botStrength = -1.0;
            else if ((n.is_integer() || n.is_floating_point()) && number && *number >= 0.0 && *number <= 1.0)
                o.botStrength = *number;
            else
                p.add(n, k,
                    QStringLiteral("must be \"rating\" or a number from 0 (a beginner) to 1 (a strong player)"));
        });
}

// The pause after a game's deciding move, in milliseconds.
SettingKey decidingMovePause(const char *game)
{
    const QString key = QString::fromLatin1(game);
    // Built by hand because the value is one entry of a map the games share, not a member of its
    // own. key is the game's key in that map and k the full path for the problems:
    // games.Connect4.deciding_move_pause_ms writes the entry Connect4 and leaves the other games
    // alone.
    return SettingKey { QStringLiteral("games.%1.deciding_move_pause_ms").arg(key), false,
        [key](const toml::node &n, ServerOptions &o, SettingsProblems &p, const QString &k) {
            if (const auto v = readInteger(n, p, k, 0, 60000))
                o.decidingMovePauseMs.insert(key, int(*v));
        },
        [key](const ServerOptions &a, const ServerOptions &b) {
            // -1 stands for no entry. The file cannot give it, as the range starts at 0, so a game
            // without an entry counts as different from one set to 0.
            return a.decidingMovePauseMs.value(key, -1) == b.decidingMovePauseMs.value(key, -1);
        },
        [key](const ServerOptions &from, ServerOptions &to) {
            to.decidingMovePauseMs.insert(key, from.decidingMovePauseMs.value(key));
        } };
}

// Units in milliseconds for number: an hour is 3600000 and a day 86400000. They are 64 bits wide
// because the longest span allowed below, 3650 days, comes to 315360000000, far past a 32-bit int.
constexpr qint64 kMinute = 60000;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;
// An upper limit for counts and prices that still fits a 32-bit int, which ends at 2147483647.
constexpr qint64 kBig = 1000000000;

} // namespace

// The table is built on the first call and does not change afterwards, so the pointers into it
// that keyFor gives out stay good while the program runs.
const std::vector<SettingKey> &settingKeys()
{
    // A new key needs just a row here: the dots in its path make the sections SettingsFile
    // accepts. A path must appear once, as the lookup takes the first match, and must not also be
    // a section of other keys, since a key is read before sections are walked and those below
    // would never be reached. The restart mark decides whether a reload puts the running value
    // back, and the order of the rows is the order in which keepRestartValues lists the changed
    // keys.
    static const std::vector<SettingKey> keys = {
        // Where the server listens and keeps its data: read at start.
        address("server.listen", &ServerOptions::listen),
        restartNumber("server.port", &ServerOptions::port, 0, 65535),
        restartNumber("server.http_port", &ServerOptions::httpPort, 0, 65535),
        text("server.db", &ServerOptions::db, true),
        text("server.node_id", &ServerOptions::nodeId, true),
        text("server.redis", &ServerOptions::redis, true),
        restartNumber("server.node_lease_ms", &ServerOptions::nodeLeaseMs, 300, 600000),
        restartNumber("server.io_threads", &ServerOptions::ioThreads, 0, 64),
        restartNumber("server.max_connections", &ServerOptions::maxConnections, 0, 100000000),
        restartNumber(
            "server.max_connections_per_address", &ServerOptions::maxConnectionsPerAddress, 0, 100000000),
        addressList("server.trusted_proxies", &ServerOptions::trustedProxies),
        restartNumber(
            "server.max_pending_input_bytes", &ServerOptions::maxPendingInputBytes, 1 << 20, 1LL << 40),
        restartNumber("server.max_queued_bytes", &ServerOptions::maxQueuedBytes, 4096, 1LL << 32),
        restartNumber("server.socket_send_buffer_bytes", &ServerOptions::socketSendBufferBytes, 0, 1 << 30),
        restartNumber("server.keepalive_ms", &ServerOptions::keepAliveMs, 100, 10000),
        restartNumber("server.pipeline_idle_ms", &ServerOptions::pipelineIdleMs, 1000, 3600000),
        restartNumber("server.request_timeout_ms", &ServerOptions::requestTimeoutMs, 100, 600000),
        restartNumber("server.http_timeout_ms", &ServerOptions::httpTimeoutMs, 100, 600000),
        text("server.country", &ServerOptions::country),

        address("operator.listen", &ServerOptions::operatorListen),
        restartNumber("operator.port", &ServerOptions::operatorPort, -1, 65535),
        passwordHash(),

        textList("startup.application_ids", &ServerOptions::admittedApplicationIds),
        localized("startup.maintenance", &ServerOptions::maintenanceMessage),
        number("startup.update.version", &ServerOptions::updateVersion, 0, kBig),
        flag("startup.update.forced", &ServerOptions::updateForced),
        localized("startup.update.changes", &ServerOptions::updateChanges),

        number("accounts.start_coins", &ServerOptions::startCoins, 0, kBig),
        number("accounts.start_cups", &ServerOptions::startCups, 0, 1000),
        number("accounts.credential_days", &ServerOptions::credentialLifetimeMs, 1, 3650, kDay),
        rights("accounts.admins", &ServerOptions::admins, &ServerOptions::adminIds),
        rights("accounts.moderators", &ServerOptions::moderators, &ServerOptions::moderatorIds),
        restartNumber("accounts.sign_in_delay_ms", &ServerOptions::signInDelayMs, 0, 60000),
        restartNumber("accounts.hashing_threads", &ServerOptions::hashingThreads, 1, 64),
        restartNumber("accounts.max_queued_hashes", &ServerOptions::maxQueuedHashes, 1, 100000),

        number("cups.cap", &ServerOptions::cupCap, 0, 1000),
        number("cups.recharge_minutes", &ServerOptions::cupRechargeMinutes, 1, 100000),

        number("matches.winner_coins", &ServerOptions::winnerCoins, 0, kBig),
        number("matches.winner_score", &ServerOptions::winnerScore, 0, kBig),
        number("matches.loser_score", &ServerOptions::loserScore, 0, kBig),
        number("matches.winner_lottery_tickets", &ServerOptions::winnerLotteryTickets, 0, 1000),
        number("matches.bot_wait_ms", &ServerOptions::botWaitMs, 0, 600000),
        number("matches.lobby_ready_wait_ms", &ServerOptions::lobbyReadyWaitMs, 0, 600000),
        number("matches.game_ready_timeout_ms", &ServerOptions::gameReadyTimeoutMs, 0, 600000),
        number("matches.page_load_ms", &ServerOptions::pageLoadMs, 0, 600000),
        number("matches.result_show_ms", &ServerOptions::resultShowMs, 0, 600000),
        number("matches.bot_move_delay_ms", &ServerOptions::botMoveDelayMs, 0, 600000),
        botStrength(),
        number("matches.rating_window", &ServerOptions::ratingWindow, 0, 10000),
        number("matches.rating_window_widest", &ServerOptions::ratingWindowWidest, 0, 10000),
        entryFees(),

        // The games' own numbers, under their game keys.
        number("games.TapFast.hint_price", &ServerOptions::tapFastHintPrice, 0, kBig),
        decidingMovePause("TapFast"),
        number("games.DotsAndBoxes.bomb_price", &ServerOptions::dotsAndBoxesBombPrice, 0, kBig),
        number("games.DotsAndBoxes.bombs_per_player", &ServerOptions::dotsAndBoxesBombsPerPlayer, 0, 100),
        decidingMovePause("DotsAndBoxes"),
        number("games.BattleBrains.tube_price", &ServerOptions::battleBrainsTubePrice, 0, kBig),
        decidingMovePause("BattleBrains"),
        number("games.QuizWars.remove_price", &ServerOptions::quizWarsRemovePrice, 0, kBig),
        decidingMovePause("QuizWars"),
        decidingMovePause("Connect4"),
        decidingMovePause("Mensch"),

        number("store.premium_days", &ServerOptions::premiumDurationMs, 1, 3650, kDay),
        products(),

        number("rewarded_video.reward", &ServerOptions::adReward, 0, kBig),
        number("rewarded_video.daily_cap", &ServerOptions::adDailyCap, 0, 10000),
        text("rewarded_video.link", &ServerOptions::adVideoLink),

        number("lottery.ticket_price", &ServerOptions::lotteryTicketPrice, 0, kBig),
        number("lottery.duration_hours", &ServerOptions::lotteryDurationMs, 1, 24 * 3650, kHour),
        restartNumber("lottery.check_ms", &ServerOptions::lotteryCheckMs, 10, 3600000),
        localized("lottery.title", &ServerOptions::lotteryTitle),
        prizes(),

        timeZone(),
        weekStart(),

        number("moderation.mute_minutes", &ServerOptions::muteDurationMs, 1, 525600, kMinute),
        number("chat.history", &ServerOptions::chatHistory, 0, 1000),
        restartNumber("chat.lines", &ServerOptions::chatLines, 0, 1000),
        restartNumber("chat.interval_ms", &ServerOptions::chatIntervalMs, 1, 3600000),

        avatarsDirectory(),
    };
    return keys;
}

} // namespace lumeno::server
