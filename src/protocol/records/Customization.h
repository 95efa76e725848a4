#pragma once
// Chat appearance of a player (carried, not shown).

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct Customization
{
    QString titleColor;
    QString nameColor;
    QString messageColor;
    QString backgroundColor;
    QString backgroundTexture;
    QString badge;
    QString badgeColor;

    LUMENO_RECORD(Customization, titleColor, nameColor, messageColor, backgroundColor, backgroundTexture, badge, badgeColor)
};

} // namespace lumeno
