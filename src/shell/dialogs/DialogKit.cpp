/*
 * Builds the shared dialogs once, gives them to QML and connects them to the router. The first
 * call of instance() runs the constructor, and the back handlers, the router's service and the
 * property getters then reach the dialogs through static pointers. Most of those uses do not check
 * the pointer, so the kit has to exist first; install() and create() see to that by calling
 * instance().
 */
#include "shell/dialogs/DialogKit.h"

#include "protocol/Service.h"
#include "shell/dialogs/DialogAuthentication.h"
#include "shell/dialogs/DialogLogin.h"
#include "shell/dialogs/DialogMainMenu.h"
#include "shell/dialogs/DialogPassword.h"
#include "shell/dialogs/DialogPrizes.h"
#include "shell/dialogs/DialogQuitGame.h"
#include "shell/dialogs/DialogSubmitInfo.h"
#include "shell/dialogs/Dialogs.h"
#include "shell/dialogs/GoToStore.h"
#include "shell/dialogs/MessageDialog.h"
#include "shell/dialogs/Toast.h"
#include "shell/dialogs/UpdateDialog.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "shell/router/ShellServices.h"

#include <QQmlEngine>

namespace lumeno {

using S = SharedResources;
using Slot = SharedResources::BackSlot;

namespace {
// What the router asks of the dialog kit.
class KitDialogs : public ShellDialogs
{
public:
    // The second handler is left empty, so only the first one has an effect. It looks up
    // AppControl when it runs, not when the question is opened.
    void askToQuit() override
    {
        S::yesOrNoDialog->Show(
            [] {
                if (AppControl *app = Service<AppControl>::get())
                    app->quitApplication();
            },
            {}, LocalizationManager::GetLocalizedValue(LocalizationManager::Keys::Quit));
    }
    void showQuitGameDialog() override { Dialogs::dialogQuitGame->Show(); }
    void dismissWaitingDialog() override { S::waitingDialog->Dismiss(); }
    void showToast(const QString &message, double seconds) override { S::Toast::Show(message, seconds); }
};
} // namespace

// Each dialog gets the kit as its parent and so lives as long as the kit does.
DialogKit::DialogKit()
{
    S::yesOrNoDialog = new S::YesOrNoDialog(this);
    S::updateDialog = new S::UpdateDialog(this);
    S::waitingDialog = new S::WaitingDialog(this);
    S::messageDialog = new S::MessageDialog(this);
    new Dialogs(this);
    S::Toast::dialogGo();
}

// The static local is initialized by the first call only, and the kit is not deleted afterwards,
// so the dialog pointers stay valid for the rest of the run.
DialogKit *DialogKit::instance()
{
    static DialogKit *kit = new DialogKit();
    return kit;
}

DialogKit *DialogKit::create(QQmlEngine *, QJSEngine *)
{
    install();
    DialogKit *kit = instance();
    // Without this the QML engine would own the singleton and delete it on shutdown, leaving the
    // static dialog pointers dangling.
    QQmlEngine::setObjectOwnership(kit, QQmlEngine::CppOwnership);
    return kit;
}

void DialogKit::install()
{
    DialogKit *kit = instance();

    // The handlers capture nothing and read the dialog pointer when the key is pressed. Each
    // answers whether its dialog used the key.
    S::SetBackHandler(Slot::YesOrNo, [] { return S::yesOrNoDialog->Close(); });
    S::SetBackHandler(Slot::Waiting, [] { return S::waitingDialog->Close(); });
    S::SetBackHandler(Slot::Update, [] { return S::updateDialog->Close(); });
    S::SetBackHandler(Slot::Message, [] { return S::messageDialog->Close(); });
    S::SetBackHandler(Slot::GoToStore, [] { return Dialogs::dialogGoToStore->Close(); });
    S::SetBackHandler(Slot::QuitGame, [] { return Dialogs::dialogQuitGame->Close(); });
    S::SetBackHandler(Slot::MainMenuDialog, [] { return Dialogs::dialogMainMenu->Close(); });
    S::SetBackHandler(Slot::SubmitInfo, [] { return Dialogs::dialogSubmitInfo->Close(); });
    S::SetBackHandler(Slot::Password, [] { return Dialogs::dialogPassword->Close(); });
    S::SetBackHandler(Slot::Prizes, [] { return Dialogs::dialogPrizes->Close(); });
    // BackKey stands in for Close here, because the back key may have to leave the login panel or
    // ask about quitting instead of hiding the sign-in.
    S::SetBackHandler(Slot::Authentication, [] { return Dialogs::dialogAuthentication->BackKey(); });

    // The service is installed by address, so the object must outlive this call.
    static KitDialogs dialogs;
    Service<ShellDialogs>::install(&dialogs);

    // install() can run more than once, and the unique connection keeps onPageChanged from running
    // several times per page change. That check works with a member function but not with a
    // lambda.
    connect(S::instance(), &S::currentPageChanged, kit, &DialogKit::onPageChanged, Qt::UniqueConnection);
}

void DialogKit::onPageChanged()
{
    if (Dialogs::instance)
        Dialogs::instance->HideAll();
}

void DialogKit::hideAllForTests()
{
    // Makes the kit if a test has not done so yet; the pointers below are used unchecked.
    instance();
    // Hide rather than Close, since Close would leave a dialog that is not cancelable on the
    // screen.
    S::yesOrNoDialog->Hide();
    S::updateDialog->Hide();
    S::waitingDialog->Hide();
    S::messageDialog->Hide();
    S::Toast::dialogGo()->reset();
    Dialogs::instance->HideAll();
}

// The getters back CONSTANT properties, which QML does not read again on a change, so a dialog
// must not be replaced once the kit is built.
QObject *DialogKit::yesOrNo() const
{
    return S::yesOrNoDialog;
}
QObject *DialogKit::message() const
{
    return S::messageDialog;
}
QObject *DialogKit::waiting() const
{
    return S::waitingDialog;
}
QObject *DialogKit::update() const
{
    return S::updateDialog;
}
QObject *DialogKit::toast() const
{
    return S::Toast::dialogGo();
}
QObject *DialogKit::quitGame() const
{
    return Dialogs::dialogQuitGame;
}
QObject *DialogKit::mainMenu() const
{
    return Dialogs::dialogMainMenu;
}
QObject *DialogKit::goToStore() const
{
    return Dialogs::dialogGoToStore;
}
QObject *DialogKit::authentication() const
{
    return Dialogs::dialogAuthentication;
}
// The login panel has no back handler of its own in install(); the sign-in dialog's BackKey closes
// it.
QObject *DialogKit::login() const
{
    return Dialogs::dialogLogin;
}
QObject *DialogKit::password() const
{
    return Dialogs::dialogPassword;
}
QObject *DialogKit::submitInfo() const
{
    return Dialogs::dialogSubmitInfo;
}
QObject *DialogKit::prizes() const
{
    return Dialogs::dialogPrizes;
}

} // namespace lumeno
