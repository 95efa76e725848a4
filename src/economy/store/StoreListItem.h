#pragma once
// What one store row view shows once it is bound to its index: picture, title, price, the
// normal or premium background, and what a tap does. Rows are bound again each time the list
// gives a row view an index; a part left unset keeps the row template's look.

#include <QColor>
#include <QString>

namespace lumeno {

class StoreListItem
{
public:
    enum class Background { Normal, Premium };
    // What a tap starts.
    enum class Action { None, VideoAd, PurchaseTicket, PurchasePremium };

    void SetTitle(const QString &text) { m_title = text; }
    void SetTitleColor(const QColor &color) { m_titleColor = color; }
    void SetPrice(const QString &text) { m_price = text; }
    void SetBackgroundResources(Background picture) { m_background = picture; }
    // A picture name ("coinTire_0_2", "premiumSprite", …); empty keeps the template's picture.
    void SetItemImageResources(const QString &picture) { m_picture = picture; }
    void SetOnClickListener(Action action) { m_action = action; }

    QString title() const { return m_title; }
    QColor titleColor() const { return m_titleColor; }
    QString price() const { return m_price; }
    Background background() const { return m_background; }
    QString picture() const { return m_picture; }
    Action action() const { return m_action; }

private:
    QString m_title;
    QColor m_titleColor; // invalid: the template's colour
    QString m_price;
    Background m_background = Background::Normal;
    QString m_picture;
    Action m_action = Action::None;
};

} // namespace lumeno
