/*
 * Carries the state of one lottery; through Prize it can also hold the account of a prize's owner.
 */
#pragma once
// A lottery with its prizes and the player's tickets.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/Prize.h"

namespace lumeno {

struct Lottery
{
    int id = 0;
    int participants = 0;
    int soldTickets = 0;
    qint64 startTime = 0;
    qint64 finishTime = 0;
    qint64 nextLotteryTime = 0;
    // Test this before use: nullopt has no list to iterate, and dereferencing it is undefined
    // behaviour.
    List<Prize> prizes;
    Box<Prize> prize;
    QString title;
    bool isActive = false;
    int ticketPrice = 0;
    bool hasWon = false;
    int purchasedTickets = 0;

    LUMENO_RECORD(Lottery, id, participants, soldTickets, startTime, finishTime, nextLotteryTime, prizes, prize, title, isActive, ticketPrice, hasWon, purchasedTickets)
};

} // namespace lumeno
