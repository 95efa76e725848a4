#pragma once
// The friends page's title, in the current language.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class FriendsEventManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
public:
    explicit FriendsEventManager(QObject *parent = nullptr);
    QString title() const { return m_title; }

private:
    QString m_title;
};

} // namespace lumeno
