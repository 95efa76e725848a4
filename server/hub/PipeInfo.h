#pragma once
// What the hub knows of a pipeline whose handshake was accepted.

#include "rating/Glicko2.h"

#include <QString>

namespace lumeno::server {

class IoWorker;

struct PipeInfo
{
    quint64 id = 0;
    IoWorker *worker = nullptr; // the thread that owns the socket; none for a carried pipeline
    // A pipeline carried here from another node of the hub: that node and its id there.
    QString node;
    quint64 originPipe = 0;
    int userId = 0;
    QString gamerTag;
    QString title;
    int score = 0;
    int prepareCode = 0;
    QString language; // of the handshake ("EN", "FA")
    QString gameKey; // empty for the chat room
    int cupsPaid = 0;
    // The handshake found a seat of this account in a running match of the game and took no
    // fee: the pipeline goes back to that match.
    bool returning = false;
    qint64 mutedUntil = 0;
    glicko2::Rating rating; // in the pipeline's game, read from the store before seating
};

} // namespace lumeno::server
