#pragma once
// The splash page's controller: fills the shared state, asks the server whether this build may
// enter (again every second until it answers), checks for a newer build and for new assets
// beside that, restores or creates the account and hands over to the main menu. Every load of
// the splash page makes a new one and runs the sequence again.

#include "shell/services/ShellRequests.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class Scene : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    static constexpr qint64 kAssetCheckPeriodMs = 3'600'000;

    explicit Scene(QObject *parent = nullptr);

    // The splash page opened.
    Q_INVOKABLE void start();

    // The app's page in the build's market, and in the App Store by application id. No flow
    // uses them; the splash page may offer them.
    Q_INVOKABLE void OpenMarketPage();
    Q_INVOKABLE void OpenAppStorePage(const QString &applicationId);

    // The status line as shown (it takes the status text to show once per frame).
    QString status() const { return currentStatusTextString; }

    QString statusTextString;
    QString currentStatusTextString;
    int currentIndex = 0;
    int loadedIndex = 0;

signals:
    void statusChanged();

private:
    void onFrame();
    void requestEntrance();
    void onEntrance(ShellRequests::Reply reply);
    void authenticate();
    void afterRefresh();
    void askRules();
    void openSignIn();
    static void checkUpdate();
    static void checkAssets();
};

} // namespace lumeno
