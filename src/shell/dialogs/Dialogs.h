#pragma once
// The account and game dialogs: quit game, the main-menu dialog, go to store, sign-in (register
// or log in), login, password, submit info and lottery prizes. Made once for the run by
// DialogKit::install; a page change hides them, as they belong to the page that opened them.

#include <QObject>
#include <QString>

namespace lumeno {

class Dialogs : public QObject
{
    Q_OBJECT

public:
    class DialogQuitGame;
    class DialogMainMenu;
    class GoToStore;
    class DialogAuthentication;
    class DialogLogin;
    class DialogPassword;
    class DialogSubmitInfo;
    class DialogPrizes;

    static inline DialogQuitGame *dialogQuitGame = nullptr;
    static inline DialogSubmitInfo *dialogSubmitInfo = nullptr;
    static inline DialogMainMenu *dialogMainMenu = nullptr;
    static inline DialogPassword *dialogPassword = nullptr;
    static inline DialogPrizes *dialogPrizes = nullptr;
    static inline DialogAuthentication *dialogAuthentication = nullptr;
    static inline DialogLogin *dialogLogin = nullptr;
    static inline GoToStore *dialogGoToStore = nullptr;
    static inline Dialogs *instance = nullptr;

    explicit Dialogs(QObject *parent = nullptr);
    ~Dialogs() override;

    // The credential file after sign-in, registration and password change: a new envelope whose
    // account holds only the user id and the credential.
    static void SaveCredential(int userId, const QString &credential);

    // Hides every dialog of this set (a new page is on its way).
    void HideAll();
};

} // namespace lumeno
