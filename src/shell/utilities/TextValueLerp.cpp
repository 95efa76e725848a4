/*
 * Adds a localized text to the integer ValueLerp animates, by overriding show.
 */
#include "shell/utilities/TextValueLerp.h"

#include "shell/localization/LocalizationManager.h"

namespace lumeno {

TextValueLerp::TextValueLerp(QObject *parent)
    : ValueLerp(parent)
{
}

void TextValueLerp::setSigned(bool isSigned)
{
    if (m_signed == isSigned)
        return;
    m_signed = isSigned;
    emit isSignedChanged();
}

void TextValueLerp::show(int value)
{
    ValueLerp::show(value);
    const QString text = m_signed ? LocalizationManager::GetLocalizedSignedNumber(value)
                                  : LocalizationManager::GetLocalizedNumber(value);
    // Texts are compared, not values: a first value of 0 equals the base's initial value yet must
    // still fill the text.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

} // namespace lumeno
