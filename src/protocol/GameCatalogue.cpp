/*
 * Answers lookups and ordered listings from the constant game table. The by... methods share one
 * linear search, while the listings collect rows and sort them by the field that gives their
 * order. Returned pointers refer to the table's own rows, so they stay valid and callers must not
 * delete them.
 */
#include "protocol/GameCatalogue.h"

#include <algorithm>

namespace lumeno {

namespace {

// Returns the first matching row, or nullptr when none matches, so callers have to check the
// result.
template <typename Pred> const GameInfo *find(Pred pred)
{
    for (const GameInfo &game : GameCatalogue::all())
        if (pred(game))
            return &game;
    return nullptr;
}

} // namespace

QString GameInfo::entranceItem() const
{
    QString item = pageString();
    // "playground_tap_fast" becomes "tap_fast"; "connect_four" has no such prefix and stays as it
    // is.
    item.remove(QStringLiteral("playground_"));
    return item;
}

const GameInfo *GameCatalogue::byKey(QStringView key)
{
    return find([key](const GameInfo &g) { return key == QLatin1StringView(g.key); });
}

const GameInfo *GameCatalogue::byPage(QStringView page)
{
    return find([page](const GameInfo &g) { return page == QLatin1StringView(g.page); });
}

const GameInfo *GameCatalogue::byScene(QStringView scene)
{
    return find([scene](const GameInfo &g) { return scene == QLatin1StringView(g.scene); });
}

const GameInfo *GameCatalogue::byPlayingState(int state)
{
    return find([state](const GameInfo &g) { return g.playingState == state; });
}

const GameInfo *GameCatalogue::byPrepareCode(int prepareCode)
{
    // Zero marks a game that no client can start; without this check it would match the Word Eater
    // row.
    if (prepareCode == 0)
        return nullptr;
    return find([prepareCode](const GameInfo &g) { return g.prepareCode == prepareCode; });
}

QStringList GameCatalogue::keys()
{
    QStringList out;
    for (const GameInfo &game : all())
        out.append(game.keyString());
    return out;
}

QList<const GameInfo *> GameCatalogue::menuCards()
{
    QList<const GameInfo *> cards;
    for (const GameInfo &game : all())
        if (game.menuCard >= 0)
            cards.append(&game);
    // Table order differs from panel order: Battle Brains is the first row but has position 4,
    // behind Dots and Boxes at 0.
    std::sort(cards.begin(), cards.end(),
        [](const GameInfo *a, const GameInfo *b) { return a->menuCard < b->menuCard; });
    return cards;
}

QStringList GameCatalogue::playgroundPages()
{
    QList<const GameInfo *> games;
    for (const GameInfo &game : all())
        games.append(&game);
    std::sort(games.begin(), games.end(),
        [](const GameInfo *a, const GameInfo *b) { return a->playingState < b->playingState; });
    QStringList pages;
    for (const GameInfo *game : games)
        pages.append(game->pageString());
    return pages;
}

} // namespace lumeno
