/*
 * Holds one chat message together with its sender's details and its styling.
 */
#pragma once
// One chat message.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/BackgroundGradient.h"

namespace lumeno {

struct MessageClass
{
    int ownerID = 0;
    QString ownerName;
    QString ownerNameColor;
    QString message;
    QString messageColor;
    QString title;
    QString titleColor;
    QString backgroundColor;
    // The gradient's own colors list is optional, so having a gradient does not mean having
    // colors.
    Box<BackgroundGradient> backgroundGradient;
    QString backgroundTexture;
    QString badge;
    QString badgeColor;
    qint64 time = 0;

    LUMENO_RECORD(MessageClass, ownerID, ownerName, ownerNameColor, message, messageColor, title, titleColor, backgroundColor, backgroundGradient, backgroundTexture, badge, badgeColor, time)
};

} // namespace lumeno
