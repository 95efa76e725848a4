#pragma once
// What one row of the player's lotteries shows once bound: title, draw date in the Persian
// calendar, tickets and participants, the button (prizes of a running lottery, winners of a
// drawn one) and the frame of a lottery the player won something in.

#include <QString>

namespace lumeno {

class LotteryListItem
{
public:
    void setTitle(const QString &text) { m_title = text; }
    void setDate(const QString &text) { m_date = text; }
    void setParticipantCount(const QString &text) { m_participants = text; }
    void setTicketsCount(const QString &text) { m_tickets = text; }
    void setButtonText(const QString &text) { m_buttonText = text; }
    // "activeLotterySprite" or "inactiveLotterySprite".
    void setButtonImage(const QString &picture) { m_buttonImage = picture; }
    // "winnerLotteryBackground" or "lotteryBackground".
    void setFrameBackground(const QString &picture) { m_frame = picture; }
    // The lottery whose prizes a tap opens.
    void setOnClickListener(int lotteryId) { m_lotteryId = lotteryId; }

    QString title() const { return m_title; }
    QString date() const { return m_date; }
    QString participantCount() const { return m_participants; }
    QString ticketsCount() const { return m_tickets; }
    QString buttonText() const { return m_buttonText; }
    QString buttonImage() const { return m_buttonImage; }
    QString frameBackground() const { return m_frame; }
    int lotteryId() const { return m_lotteryId; }

private:
    QString m_title;
    QString m_date;
    QString m_participants;
    QString m_tickets;
    QString m_buttonText;
    QString m_buttonImage;
    QString m_frame;
    int m_lotteryId = 0;
};

} // namespace lumeno
