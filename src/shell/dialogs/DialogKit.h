#pragma once
// Makes the shared dialogs and the toast once for the run and gives them to QML: the dialog
// layer renders `DialogKit.yesOrNo`, `DialogKit.quitGame` and the rest. install() also hands
// the back key each dialog's Close and installs the router's ShellDialogs service (the quit
// question, the quit-game dialog, the waiting dialog's dismissal and toasts). The app's wiring
// installs the kit at start; tests call install() after resetting the router.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace lumeno {

class DialogKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject *yesOrNo READ yesOrNo CONSTANT)
    Q_PROPERTY(QObject *message READ message CONSTANT)
    Q_PROPERTY(QObject *waiting READ waiting CONSTANT)
    Q_PROPERTY(QObject *update READ update CONSTANT)
    Q_PROPERTY(QObject *toast READ toast CONSTANT)
    Q_PROPERTY(QObject *quitGame READ quitGame CONSTANT)
    Q_PROPERTY(QObject *mainMenu READ mainMenu CONSTANT)
    Q_PROPERTY(QObject *goToStore READ goToStore CONSTANT)
    Q_PROPERTY(QObject *authentication READ authentication CONSTANT)
    Q_PROPERTY(QObject *login READ login CONSTANT)
    Q_PROPERTY(QObject *password READ password CONSTANT)
    Q_PROPERTY(QObject *submitInfo READ submitInfo CONSTANT)
    Q_PROPERTY(QObject *prizes READ prizes CONSTANT)

public:
    static DialogKit *instance();
    static DialogKit *create(QQmlEngine *, QJSEngine *);
    static void install();

    QObject *yesOrNo() const;
    QObject *message() const;
    QObject *waiting() const;
    QObject *update() const;
    QObject *toast() const;
    QObject *quitGame() const;
    QObject *mainMenu() const;
    QObject *goToStore() const;
    QObject *authentication() const;
    QObject *login() const;
    QObject *password() const;
    QObject *submitInfo() const;
    QObject *prizes() const;

    // The shell's dialogs are hidden and the toast view cleared (tests start from here).
    static void hideAllForTests();

private:
    DialogKit();
    void onPageChanged();
};

} // namespace lumeno
