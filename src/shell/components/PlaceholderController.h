#pragma once
// The controller of the pages that have no content of their own yet: the way back to the main
// menu, and for a game page the way out of the match (closing the pipeline; the shell then
// returns to the main menu).

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class PlaceholderController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;

    // True for the scenes of the game pages.
    Q_INVOKABLE static bool isGameScene(const QString &sceneName);
    // The text key of a scene's title (the scene name itself when it has none).
    Q_INVOKABLE static QString titleKey(const QString &sceneName);
    // The picture of a scene (a qrc URL).
    Q_INVOKABLE static QString picture(const QString &sceneName);

    Q_INVOKABLE void back();
    Q_INVOKABLE void leave();
};

} // namespace lumeno
