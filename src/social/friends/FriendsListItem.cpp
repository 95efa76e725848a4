#include "FriendsListItem.h"

#include "startup/Config.h"

#include <array>
#include <optional>

namespace lumeno {

namespace {

// Dot colour by online status (0 offline, 1 online, 2 away); other values have none.
std::optional<QColor> dotFor(qint64 status)
{
    static const std::array<QColor, 3> colors { QColor::fromRgbF(0.16f, 0.17f, 0.16f),
        QColor::fromRgbF(0.25f, 0.80f, 0.00f), QColor::fromRgbF(0.78f, 0.35f, 0.00f) };
    if (status < Config::ONLINE_STATUS_OFFLINE || status > Config::ONLINE_STATUS_AWAY)
        return std::nullopt;
    return colors[static_cast<std::size_t>(status)];
}

} // namespace

void FriendsListItem::SetOnlineStatus(qint64 onlineStatus)
{
    if (const std::optional<QColor> color = dotFor(onlineStatus))
        m_dotColor = *color;
}

void FriendsListItem::SetStatus(int status)
{
    switch (status) {
    case Config::FRIENDSHIP_STATE_PENDING:
        m_buttonsVisible = true;
        break;
    case Config::FRIENDSHIP_STATE_WAITING:
    case Config::FRIENDSHIP_STATE_FRIENDSHIP:
        m_buttonsVisible = false;
        break;
    default:
        break; // strangers and blocks leave the buttons as they were
    }
}

} // namespace lumeno
