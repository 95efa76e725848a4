/*
 * Describes a league with its price, time limits, flags and prizes.
 */
#pragma once
// A league (requests only; no page shows it).

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/Prize.h"

namespace lumeno {

struct League
{
    int id = 0;
    QString market;
    QString title;
    QString rules;
    int price = 0;
    // 64 bits leave room for a millisecond timestamp such as 1700000000000, which an int cannot
    // hold.
    qint64 startTime = 0;
    qint64 finishTime = 0;
    qint64 playStartTime = 0;
    qint64 playFinishTime = 0;
    bool directPayment = false;
    bool active = false;
    bool participating = false;
    // Separate from the prizes list below; filling one does not fill the other.
    Box<Prize> prize;
    List<Prize> prizes;

    LUMENO_RECORD(League, id, market, title, rules, price, startTime, finishTime, playStartTime, playFinishTime, directPayment, active, participating, prize, prizes)
};

} // namespace lumeno
