// The dialog and page views offscreen: each dialog's root and named parts show with their
// controller's state, taps and typing reach the controller, Persian mirrors the layout, and a
// picture of every dialog and page in both languages is saved under the build directory.

#include "support/ShellUiFakes.h"

#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "shell/components/Lang.h"
#include "shell/dialogs/DialogAuthentication.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/DialogLogin.h"
#include "shell/dialogs/DialogMainMenu.h"
#include "shell/dialogs/DialogPassword.h"
#include "shell/dialogs/DialogPrizes.h"
#include "shell/dialogs/DialogQuitGame.h"
#include "shell/dialogs/DialogSubmitInfo.h"
#include "shell/dialogs/GoToStore.h"
#include "shell/dialogs/MessageDialog.h"
#include "shell/dialogs/Toast.h"
#include "shell/dialogs/UpdateDialog.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/SharedData.h"

#include <QDateTime>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <functional>
#include <memory>

// Drives the real QML dialogs and pages in an offscreen window and checks them against their
// controllers. A test calls load, which sets up the fake environment, picks the language and loads
// a QML root from the test data folder; it then opens dialogs through the shared controller
// objects, lets events run, and looks up items by objectName with find. Input goes the other way,
// through clicks, keys or input-method commits sent to the items. The view and the environment are
// shared by all tests, so cleanup drops both after each run. The plugin imports below link in the
// statically built QML modules that those scenes use.
Q_IMPORT_QML_PLUGIN(Lumeno_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Shell_DialogsPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Shell_MenuPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Shell_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Shell_SplashPlugin)

using namespace lumeno;
using namespace lumeno::test;
using S = SharedResources;
using L = LocalizationManager;
using Kind = ScriptedServer::Kind;

namespace {

// The objectNames of the dialogs' root items. One test expects exactly one of them visible,
// another expects none to exist before its dialog shows, so a dialog missing from this list
// escapes both checks. DialogLogin is left out because it is looked up as a part inside
// DialogAuthentication.
const QStringList kDialogRoots = { "YesOrNoDialog", "MessageDialog", "WaitingDialog", "UpdateDialog", "Toast",
    "DialogAuthentication", "DialogQuitGame", "GoToStore", "DialogSubmitInfo", "DialogPassword",
    "DialogPrizes", "DialogMainMenu" };

// The lookup uses the language loaded at the moment of the call, so call it after load; a text
// fetched earlier would be in the previous language.
QString text(QLatin1String key)
{
    return L::GetLocalizedValue(key);
}

// Walks the visual tree depth first, parents before children, and appends the matches to out in
// that order. It goes on below a match too, so nested items with the same name are all found. The
// starting item itself is never tested, only what lies under it.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            out << child;
        collect(child, name, out);
    }
}

// Builds a successful lottery reply whose three prizes cover three cases: won by the player, won
// by another, and without an owner. The second one also has an empty description. The optional
// members must be emplaced before they are filled in.
DataClass prizesReply()
{
    DataClass d;
    d.response = Codes::RESPONSE_OK;
    Lottery &lottery = d.lottery.emplace();
    lottery.prizes.emplace();
    for (const auto &[name, description] : { std::pair { "Lumeno hoodie", "Size of your choice" },
             std::pair { "500 coins", "" }, std::pair { "Headphones", "Wireless, with a case" } }) {
        Prize p;
        p.name = QString::fromUtf8(name);
        p.description = QString::fromUtf8(description);
        lottery.prizes->append(p);
    }
    // The first prize went to the player (id 42), who may claim it; the second to someone else.
    AccountData &mine = (*lottery.prizes)[0].owner.emplace();
    // Has to equal the UserId that the "prizes" shot sets before it opens the dialog, or this
    // prize would no longer count as the player's own.
    mine.id = 42;
    mine.gamerTag = QStringLiteral("Sara2026");
    AccountData &theirs = (*lottery.prizes)[1].owner.emplace();
    theirs.id = 9;
    theirs.gamerTag = QStringLiteral("Omid");
    return d;
}

// One state of the screen: what to open, and the page under it.
struct Shot
{
    // Becomes part of the picture's file name, and a name containing "night" makes gallery set the
    // clock to the evening, so keep the names unique and avoid that word in daytime shots.
    QString name;
    QString page; // a scene file below qrc:/qt/qml/Lumeno/Shell/, or empty
    // Runs after the language is loaded and the page is set, which is why texts are looked up
    // inside it rather than when the list is built.
    std::function<void()> open;
};

} // namespace

// Qt Test calls the private slots: initTestCase once, then each test once per row of its matching
// _data slot, with cleanup after each of those runs. The methods above the slots are plain helpers
// and are not run as tests.
class TestShellViews : public QObject
{
    Q_OBJECT

    ShellUiEnvironment env;
    // Made anew by load and null between runs. Being declared after env, it is also destroyed
    // before it.
    std::unique_ptr<QQuickView> view;
    QString shotsDir;

    // Prepares everything a test needs, in a fixed order: environment, language, then the view, so
    // that the QML bindings read the right language when they are first evaluated. The root is a
    // file in the folder named by LUMENO_TEST_DATA, which must be set. Gallery.qml, the default,
    // holds all the dialogs at once; AppDialogs.qml creates them on demand.
    void load(const QString &language, const QString &root = QStringLiteral("Gallery.qml"))
    {
        env.setUp(language);
        SharedData::UserData::Language = language;
        Lang::instance()->notifyLanguageChanged();
        view = std::make_unique<QQuickView>();
        // Must come before setSource, since the imports of the root file are resolved while it
        // loads.
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setSource(
            QUrl::fromLocalFile(QString::fromLocal8Bit(qgetenv("LUMENO_TEST_DATA")) + "/" + root));
        // A local file loads synchronously, so the status is already final here. The error list is
        // checked for emptiness first because the message is built even when the check passes.
        QVERIFY2(view->status() == QQuickView::Ready,
            qPrintable(view->errors().isEmpty() ? QString() : view->errors().first().toString()));
        view->show();
        // Clicks, focus and grabbed pictures need a window that is really on screen for the
        // platform, so wait for the expose event.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    // Prefers a visible match: with a hidden and a shown item of the same name, the shown one is
    // returned whatever their order. If none is visible, the first hidden one comes back, so
    // callers must test isVisible themselves; null means that no such item exists. A null below
    // searches the whole scene, so find("Confirm", find("X")) is not limited to X when X does not
    // exist.
    QQuickItem *find(const QString &name, QQuickItem *below = nullptr)
    {
        QList<QQuickItem *> found;
        collect(below ? below : view->rootObject(), name, found);
        for (QQuickItem *item : found)
            if (item->isVisible())
                return item;
        return found.isEmpty() ? nullptr : found.first();
    }

    // Puts a page under the dialogs through the root's pageSource property. "test:Transitions.qml"
    // loses its first five characters and becomes Transitions.qml in the data folder;
    // "Settings/AboutUs.qml" is appended to the module's resource path; an empty string gives an
    // empty URL, hence no page.
    void setPage(const QString &page)
    {
        // "test:<file>" is a page of the test's data folder; anything else a scene of the module.
        const QString data = QString::fromLocal8Bit(qgetenv("LUMENO_TEST_DATA"));
        QUrl url;
        if (page.startsWith(QLatin1String("test:")))
            url = QUrl::fromLocalFile(data + "/" + page.mid(5));
        else if (!page.isEmpty())
            url = QUrl(QStringLiteral("qrc:/qt/qml/Lumeno/Shell/") + page);
        view->rootObject()->setProperty("pageSource", url);
        QCoreApplication::processEvents();
    }

    void click(const QString &name, QQuickItem *below = nullptr)
    {
        QQuickItem *item = find(name, below);
        QVERIFY2(item && item->isVisible(), qPrintable(name));
        // Scene coordinates are the window's coordinates, so the centre of the item, mapped
        // through all its parents, is where the mouse event has to land. The press goes through
        // normal hit testing, so an item covering this one would take it instead.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Lists the states that gallery photographs. The list is built once, before the first load,
    // and its lambdas run later, one per fresh environment. They must therefore read texts,
    // controllers and the loaded language when called, not capture them beforehand.
    QList<Shot> shots()
    {
        return {
            { "splash_day", "Splash/SplashScreen.qml", [] {} },
            { "splash_night_no_connection", "Splash/SplashScreen.qml",
                [this] {
                    // Answers the pending entrance request with no data at all, and then steps a
                    // frame so that the page can react to it.
                    env.server.answer(Kind::Entrance, std::nullopt);
                    step();
                } },
            { "rules", "Splash/SplashScreen.qml",
                [] {
                    S::yesOrNoDialog->Show(
                        {}, {}, text(L::Keys::EULA), text(L::Keys::LETS_PLAY), text(L::Keys::RULES), true);
                } },
            { "authentication", "Splash/SplashScreen.qml",
                [] { Dialogs::dialogAuthentication->ShowRegister({}); } },
            { "login", "Splash/SplashScreen.qml",
                [] {
                    // The login panel is reached through the sign-in dialog, so that one is opened
                    // first and its login button pressed before the two fields are filled in.
                    Dialogs::dialogAuthentication->ShowRegister({});
                    Dialogs::dialogAuthentication->pressLogin();
                    Dialogs::dialogLogin->setGamerTag("Nasrin");
                    Dialogs::dialogLogin->setPassword("secret1");
                } },
            { "waiting", "Splash/SplashScreen.qml", [] { S::waitingDialog->Show({}, false); } },
            { "waiting_cancelable", "Settings/Settings.qml", [] { S::waitingDialog->Show({}, true); } },
            { "message", "Splash/SplashScreen.qml",
                [] { S::messageDialog->Show(text(L::Keys::NoConnectionPleaseTryAgain), {}); } },
            { "update", "Splash/SplashScreen.qml",
                [] {
                    S::updateDialog->SetChangeLog(L::LoadedLanguage() == "FA"
                            ? QStringLiteral("• بازی جدید: نبرد دانستنی ها\n• لابی سریع تر\n• رفع چند اشکال")
                            : QStringLiteral("• New game: Quiz Wars\n• Faster lobby\n• A few fixes"));
                    S::updateDialog->SetCancelable(true);
                    S::updateDialog->CloseButton();
                    S::updateDialog->SetOnUpdateListener({});
                    S::updateDialog->Show();
                } },
            { "quit_question", "Settings/AboutUs.qml",
                [] { S::yesOrNoDialog->Show({}, {}, text(L::Keys::Quit)); } },
            { "quit_game", "", [] { Dialogs::dialogQuitGame->Show(); } },
            { "go_to_store", "", [] { Dialogs::dialogGoToStore->Show(); } },
            { "main_menu_dialog", "", [] { Dialogs::dialogMainMenu->Show(); } },
            { "password", "",
                [] {
                    Dialogs::dialogPassword->Show(text(L::Keys::SetPassword), {});
                    // Three characters go with the "too short" toast below, so the picture shows
                    // the dialog and the toast over it together.
                    Dialogs::dialogPassword->setPassword("abc");
                    S::Toast::Show(text(L::Keys::EnteredPasswordIsTooShort));
                } },
            { "submit_info", "",
                [] {
                    Dialogs::dialogSubmitInfo->setFieldText("player@lumeno.example");
                    Dialogs::dialogSubmitInfo->Show(text(L::Keys::YourEmail), {}, {}, 0, true);
                } },
            { "prizes_loading", "", [] { Dialogs::dialogPrizes->Show(3, {}, {}); } },
            { "prizes", "",
                [this] {
                    // Set before the reply arrives, since it is matched with the owner id 42 of
                    // the first prize in prizesReply. The reply is sent after Show; without it the
                    // dialog stays as in the "prizes_loading" shot.
                    SharedData::UserData::UserId = 42;
                    Dialogs::dialogPrizes->Show(3, {}, {});
                    env.server.answer(Kind::Prizes, prizesReply());
                } },
            { "settings", "Settings/Settings.qml", [] {} },
            { "about", "Settings/AboutUs.qml", [] {} },
            { "toast", "Settings/Settings.qml",
                [] { S::Toast::Show(text(L::Keys::ChangesWereSavedSuccessfully)); } },
            { "transitions", "test:Transitions.qml", [] { run(0.5); } },
        };
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0")); // as the app sets its own
        // The pictures go to a folder below the directory the test is started from. mkpath
        // succeeds if it already exists, so a later run writes over pictures of the same name.
        shotsDir = QDir::current().absoluteFilePath(QStringLiteral("shots"));
        QDir().mkpath(shotsDir);
    }

    // Runs after each test row, also when a check failed half-way. The view goes first, while the
    // objects its items are bound to still exist. Resetting the clock drops the pointer to
    // gallery's local ManualClock. After a complete gallery run the view is already null and
    // tearDown is called a second time in a row, so both steps have to cope with that.
    void cleanup()
    {
        view.reset();
        Clock::setInstance(nullptr);
        env.tearDown();
    }

    void dialogShowsItsNamedParts_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // An index into the opens array of the test itself: the row "toast" has 6, and opens[6]
        // shows the toast. Rows and array have to be kept in the same order; inserting an opener
        // in the middle shifts the numbers of those after it.
        QTest::addColumn<int>("open");
        QTest::newRow("yes/no") << "YesOrNoDialog"
                                << QStringList { "Dialog Title", "Confirm", "Cancel", "Button Close" }
                                << QStringList {} << 0;
        QTest::newRow("yes/no on top")
            << "YesOrNoDialog" << QStringList { "Dialog Title", "Confirm", "Cancel" }
            << QStringList { "Button Close" } << 1;
        QTest::newRow("message") << "MessageDialog" << QStringList { "Content Text", "Button Confirm" }
                                 << QStringList {} << 2;
        QTest::newRow("waiting") << "WaitingDialog" << QStringList { "Text" }
                                 << QStringList { "Button Close" } << 3;
        QTest::newRow("waiting, cancelable")
            << "WaitingDialog" << QStringList { "Text", "Button Close" } << QStringList {} << 4;
        QTest::newRow("forced update") << "UpdateDialog" << QStringList { "Change Log", "Button Update" }
                                       << QStringList { "Button Close" } << 5;
        QTest::newRow("toast") << "Toast" << QStringList { "Text" } << QStringList {} << 6;
        QTest::newRow("quit game") << "DialogQuitGame"
                                   << QStringList { "Dialog Title", "Confirm", "Cancel", "Button Close" }
                                   << QStringList {} << 7;
        QTest::newRow("go to store") << "GoToStore"
                                     << QStringList { "Dialog Title", "Confirm", "Button Close" }
                                     << QStringList {} << 8;
        // Rows 9 and 10 are two states of the same root: first the start and login buttons without
        // a close button, then, after pressLogin, the login panel with its close button and
        // without the start button.
        QTest::newRow("sign-in") << "DialogAuthentication"
                                 << QStringList { "Dialog Title Register", "Dialog Title Login",
                                        "Button Start", "Button Login" }
                                 << QStringList { "Button Close", "DialogLogin" } << 9;
        QTest::newRow("login panel") << "DialogAuthentication"
                                     << QStringList { "DialogLogin", "InputField Gamertag",
                                            "InputField Password", "Button Save", "Button Close" }
                                     << QStringList { "Button Start" } << 10;
        QTest::newRow("password") << "DialogPassword"
                                  << QStringList { "Text", "InputField Password",
                                         "InputField Password Repeat", "Button Save" }
                                  << QStringList {} << 11;
        QTest::newRow("submit info") << "DialogSubmitInfo"
                                     << QStringList { "Dialog Title", "InputField Info", "Button Save" }
                                     << QStringList {} << 12;
        // No reply is sent in this test, so the dialog is expected to stay in its loading state.
        QTest::newRow("prizes") << "DialogPrizes" << QStringList { "Dialog Title", "Loading" }
                                << QStringList {} << 13;
        QTest::newRow("main-menu dialog")
            << "DialogMainMenu"
            << QStringList { "Button Leaderboard", "Button Setting", "Button AboutUs", "Button Close" }
            << QStringList {} << 14;
    }

    void dialogShowsItsNamedParts()
    {
        QFETCH(QString, root);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QFETCH(int, open);
        load("EN");
        // Openers in the order of the numbers in the data rows. They run after load, since the
        // controllers they call belong to the environment set up there.
        const std::function<void()> opens[] = {
            [] { S::yesOrNoDialog->Show({}, {}, "Leave?"); },
            [] { S::yesOrNoDialog->Show({}, {}, "Rules", "OK", "Rules", true); },
            [] { S::messageDialog->Show("Note", {}); },
            [] { S::waitingDialog->Show({}, false); },
            [] { S::waitingDialog->Show({}, true); },
            [] {
                S::updateDialog->SetChangeLog("Fixes");
                S::updateDialog->SetCancelable(false);
                S::updateDialog->SetOnUpdateListener({});
                S::updateDialog->Show();
            },
            [] { S::Toast::Show("Saved"); },
            [] { Dialogs::dialogQuitGame->Show(); },
            [] { Dialogs::dialogGoToStore->Show(); },
            [] { Dialogs::dialogAuthentication->ShowRegister({}); },
            [] {
                Dialogs::dialogAuthentication->ShowRegister({});
                Dialogs::dialogAuthentication->pressLogin();
            },
            [] { Dialogs::dialogPassword->Show("Password", {}); },
            [] { Dialogs::dialogSubmitInfo->Show("Bio", {}, {}, 0, false); },
            [] { Dialogs::dialogPrizes->Show(1, {}, {}); },
            [] { Dialogs::dialogMainMenu->Show(); },
        };
        opens[open]();
        QCoreApplication::processEvents();

        // With Gallery.qml all roots must exist, and just the one asked for may be visible. This
        // also catches a dialog that opens a second one by mistake.
        for (const QString &name : kDialogRoots) {
            QQuickItem *item = find(name);
            QVERIFY2(item, qPrintable(name));
            QCOMPARE(item->isVisible(), name == root);
        }
        QQuickItem *dialog = find(root);
        for (const QString &name : shown) {
            QQuickItem *part = find(name, dialog);
            // isVisible is the effective visibility, false as soon as one parent is hidden, so
            // this proves that the whole chain up from the part is shown, not just the part's own
            // flag.
            QVERIFY2(part && part->isVisible(), qPrintable(name + " is not shown"));
        }
        for (const QString &name : hidden) {
            QQuickItem *part = find(name, dialog);
            // A part counts as hidden either when it exists but is invisible or when it was never
            // created.
            QVERIFY2(!part || !part->isVisible(), qPrintable(name + " is shown"));
        }
    }

    // Checks creation on demand: before any Show no dialog root may exist, so find has to return
    // null, not a hidden item. After the message dialog shows, its view exists and outlives Hide,
    // while the yes/no dialog, never opened, still has none.
    void appLayerMakesAViewWhenItsDialogFirstShows()
    {
        load("EN", "AppDialogs.qml");
        for (const QString &name : kDialogRoots)
            QVERIFY2(!find(name), qPrintable(name + " was made before its dialog showed"));
        S::messageDialog->Show("Note", {});
        QCoreApplication::processEvents();
        QQuickItem *shown = find("MessageDialog");
        QVERIFY(shown && shown->isVisible());
        QQuickItem *confirm = find("Button Confirm", shown);
        QVERIFY(confirm && confirm->isVisible());
        S::messageDialog->Hide();
        QCoreApplication::processEvents();
        QVERIFY(!find("MessageDialog")->isVisible()); // kept for the next time, hidden
        QVERIFY(!find("YesOrNoDialog"));
    }

    void tapsReachTheControllers()
    {
        load("EN");
        QString ran;
        S::yesOrNoDialog->Show([&] { ran += "yes"; }, [&] { ran += "no"; }, "Sure?");
        QCoreApplication::processEvents();
        click("Confirm", find("YesOrNoDialog"));
        // Both callbacks append to the same string, so "yes" proves that the confirm one ran
        // exactly once and the other not at all.
        QCOMPARE(ran, QString("yes"));
        QVERIFY(!S::yesOrNoDialog->IsShowing());

        QStringList saved;
        Dialogs::dialogSubmitInfo->Show(
            "Gamer tag", [&](const QString &t) { saved << t; }, {}, Codes::INPUT_TYPE_ENGLISH, true);
        QCoreApplication::processEvents();
        QQuickItem *field = find("InputField Info", find("DialogSubmitInfo"));
        // Key events go to the window and from there to the item with active focus, so without
        // this the typed characters would not reach the field.
        field->forceActiveFocus();
        for (const char c : QByteArray("ab c_9"))
            QTest::keyClick(view.get(), c);
        // The English input type drops the space and the underscore: "ab c_9" arrives as "abc9".
        // The same filtered text must be handed to the save callback below.
        QCOMPARE(Dialogs::dialogSubmitInfo->fieldText(), QString("abc9"));
        click("Button Save", find("DialogSubmitInfo"));
        QCOMPARE(saved, QStringList { "abc9" });
        QVERIFY(!Dialogs::dialogSubmitInfo->IsShowing());
        QCoreApplication::processEvents();
        // The item pointer is still valid after the dialog closes because the view keeps its
        // items. Its text must be cleared along with the window.
        QCOMPARE(field->property("text").toString(), QString());
    }

    // What the player typed into a window never reaches the next opening, however the window
    // went: a password typed over the old one used to be appended to it.
    void typedTextGoesWithTheWindow_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("leave"); // "save", "close" or "back"
        QTest::newRow("password, saved") << "DialogPassword" << "InputField Password" << "save";
        QTest::newRow("password repeat, closed") << "DialogPassword" << "InputField Password Repeat" << "close";
        QTest::newRow("password, back key") << "DialogPassword" << "InputField Password" << "back";
        QTest::newRow("one field, closed") << "DialogSubmitInfo" << "InputField Info" << "close";
        QTest::newRow("one field, back key") << "DialogSubmitInfo" << "InputField Info" << "back";
    }

    void typedTextGoesWithTheWindow()
    {
        QFETCH(QString, root);
        QFETCH(QString, field);
        QFETCH(QString, leave);
        load("EN");
        const bool password = root == QLatin1String("DialogPassword");
        // The two controllers have different types; the casts give the conditional a common one,
        // which is enough for the IsShowing checks below.
        BaseDialog *dialog = password ? static_cast<BaseDialog *>(Dialogs::dialogPassword)
                                      : static_cast<BaseDialog *>(Dialogs::dialogSubmitInfo);
        auto open = [&] {
            if (password)
                Dialogs::dialogPassword->Show("Password", {});
            else
                Dialogs::dialogSubmitInfo->Show("Password", {}, {}, Codes::INPUT_TYPE_PASSWORD, false);
            QCoreApplication::processEvents();
        };
        open();
        QQuickItem *input = find(field, find(root));
        QVERIFY(input);
        input->forceActiveFocus();
        // Commits the whole string at once, as an on-screen keyboard does, without any key events.
        // The event is sent straight to the field and handled before sendEvent returns.
        QInputMethodEvent commit;
        commit.setCommitString("abc123");
        QCoreApplication::sendEvent(input, &commit);
        QCOMPARE(input->property("text").toString(), QString("abc123"));
        // Saving a password needs the same text in both fields and then a successful server reply,
        // so the dialog closes only some time after the click; that is why the check below retries
        // instead of testing once. "save" is handled for the password dialog alone.
        if (leave == QLatin1String("save") && password) {
            QQuickItem *other = find("InputField Password Repeat", find(root));
            other->forceActiveFocus();
            QInputMethodEvent again;
            again.setCommitString("abc123");
            QCoreApplication::sendEvent(other, &again);
            click("Button Save", find(root));
            DataClass changed;
            changed.response = Codes::RESPONSE_OK;
            changed.account.emplace().id = 42;
            QVERIFY(env.server.answer(Kind::Password, changed));
            QTRY_VERIFY(!dialog->IsShowing());
        } else if (leave == QLatin1String("close")) {
            click("Button Close", find(root));
        } else {
            S::instance()->backKeyPressed(); // handled in the next frame
            step();
        }
        QVERIFY(!dialog->IsShowing());
        if (password) {
            open();
        } else {
            // The next field is a plain one, as the gamer tag's is.
            Dialogs::dialogSubmitInfo->Show("Gamer tag", {}, {}, Codes::INPUT_TYPE_STANDARD, false);
            QCoreApplication::processEvents();
            QCOMPARE(input->property("echoMode").toInt(), 0); // TextInput.Normal
        }
        // This is the item that was typed into, not a newly found one, so it shows whether the
        // text survived in the reused view.
        QCOMPARE(input->property("text").toString(), QString());
        // Checked in the one-field rows as well, where the password dialog was never opened; find
        // then returns the hidden field, which has to be empty too.
        QCOMPARE(find("InputField Password Repeat", find("DialogPassword"))->property("text").toString(), QString());
    }

    // A number field takes Latin digits and the Persian and Arabic ones a phone keyboard types.
    void numberFieldTakesEveryDigitForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("Latin") << "25";
        QTest::newRow("Persian") << QStringLiteral("۲۵");
        QTest::newRow("Arabic") << QStringLiteral("٢٥");
        // Eleven digits, more than a 32-bit integer can hold once read as a number, so the field
        // has to treat its content as text and also keep the leading zero.
        QTest::newRow("phone, Persian") << QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷");
    }

    void numberFieldTakesEveryDigitForm()
    {
        QFETCH(QString, typed);
        load("FA");
        Dialogs::dialogSubmitInfo->Show("Age", {}, {}, Codes::INPUT_TYPE_DECIMAL_NUMBER, false);
        QCoreApplication::processEvents();
        QQuickItem *input = find("InputField Info", find("DialogSubmitInfo"));
        input->forceActiveFocus();
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QCoreApplication::sendEvent(input, &commit);
        // The digits must come through exactly as typed: neither rejected by the field's filter
        // nor converted to Latin ones.
        QCOMPARE(Dialogs::dialogSubmitInfo->fieldText(), typed);
        Dialogs::dialogSubmitInfo->Dismiss();
    }

    void persianMirrorsTheLayout_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "EN";
        QTest::newRow("Persian") << "FA";
    }

    void persianMirrorsTheLayout()
    {
        QFETCH(QString, language);
        const bool rtl = language == "FA";
        load(language);
        S::yesOrNoDialog->Show({}, {}, text(L::Keys::Quit));
        QCoreApplication::processEvents();
        QQuickItem *dialog = find("YesOrNoDialog");
        // mapToScene with an empty point gives the item's own origin, its left edge, in window
        // coordinates, so items with different parents can be compared.
        const qreal confirmX = find("Confirm", dialog)->mapToScene({}).x();
        const qreal cancelX = find("Cancel", dialog)->mapToScene({}).x();
        const qreal closeX = find("Button Close", dialog)->mapToScene({}).x();
        // For "EN" rtl is false, so Confirm must lie to the right of Cancel and the close button
        // beyond x 180; for "FA" both comparisons must turn out false. The back button further
        // down sits on the opposite side to the close button, so its comparison is reversed.
        QCOMPARE(confirmX > cancelX, !rtl);
        QCOMPARE(closeX > 180, !rtl);
        QCOMPARE(find("Dialog Title", dialog)->property("text").toString(), text(L::Keys::Quit));

        S::yesOrNoDialog->Dismiss();
        setPage("Settings/Settings.qml");
        QQuickItem *back = find("backButton");
        QVERIFY(back);
        QCOMPARE(back->mapToScene({}).x() < 180, !rtl);
    }

    // Settings and about at a phone's width: switch labels wrap instead of being cut, the list
    // scrolls its last row clear of the save button, the language names, the version and the
    // link labels are in the page's language; on the splash page the rules and sign-in dialogs
    // leave the name whole above them.
    void pagesFitTheirTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "EN";
        QTest::newRow("Persian") << "FA";
    }
    void pagesFitTheirTexts()
    {
        QFETCH(QString, language);
        load(language);
        setPage("Settings/Settings.qml");
        step();
        QCoreApplication::processEvents();
        for (const char *name : { "toggleOnlineFriend", "toggleAcceptFreind", "toggleNewFriendRequest" }) {
            QQuickItem *row = find(name);
            QVERIFY2(row, name);
            // Looks at the direct children only, where the label is expected. The class is matched
            // by name because QQuickText is not part of Qt's public headers.
            for (QQuickItem *child : row->childItems())
                if (child->inherits("QQuickText")) {
                    QVERIFY2(!child->property("truncated").toBool(), name);
                    // A label fits if its natural width is within its real width, with one pixel
                    // allowed for rounding, or if it has wrapped onto more than one line. A single
                    // line wider than its box fails even when it is not elided.
                    QVERIFY2(child->property("implicitWidth").toReal() <= child->width() + 1
                            || child->property("lineCount").toInt() > 1,
                        name);
                }
        }
        QCOMPARE(find("buttonFa")->findChildren<QQuickItem *>().isEmpty(), false);
        QStringList names;
        for (QQuickItem *segment : { find("buttonFa"), find("buttonEn") })
            for (QQuickItem *child : segment->childItems())
                if (child->inherits("QQuickText"))
                    names << child->property("text").toString();
        // The order follows the loop, Persian first. The comparison also fails if a segment has no
        // text or more than one. The check below makes sure that the names are real words and not
        // the bare language codes.
        QCOMPARE(names, (QStringList { text(L::Keys::FA), text(L::Keys::EN) }));
        for (const QString &name : names)
            QVERIFY(name != "FA" && name != "EN");
        // Scrolled to its end, the last row sits above the save button.
        QQuickItem *last = find("toggleNewFriendRequest");
        // Climbs from the last row to the nearest Flickable around it, so the test does not depend
        // on how many layout items lie between.
        QQuickItem *flick = last->parentItem();
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        QVERIFY(flick);
        // The end of the list is the content height minus the visible height: 900 in a view of 640
        // gives 260. Content of 500 would give -140, which is raised to 0 because a list that fits
        // does not scroll.
        flick->setProperty(
            "contentY", qMax(0.0, flick->property("contentHeight").toReal() - flick->height()));
        QCoreApplication::processEvents();
        const qreal lastBottom = last->mapToScene(QPointF(0, last->height())).y();
        QVERIFY2(lastBottom <= find("save")->mapToScene({}).y(), qPrintable(QString::number(lastBottom)));

        setPage("Settings/AboutUs.qml");
        QCoreApplication::processEvents();
        QQuickItem *version = find("versionText");
        QVERIFY(version && version->isVisible());
        QVERIFY(!version->property("text").toString().isEmpty());
        QStringList captions;
        for (const char *link : { "openInstagram", "openTelegram", "openWebsite" })
            for (QQuickItem *child : find(link)->childItems())
                if (child->inherits("QQuickText"))
                    captions << child->property("text").toString();
        QCOMPARE(captions,
            (QStringList {
                text(L::Keys::LinkInstagram), text(L::Keys::LinkTelegram), text(L::Keys::LinkWebsite) }));
        // Would catch a Persian caption that had stayed in Latin letters, which the comparison
        // above cannot see, as both sides come from the same lookup.
        if (language == "FA")
            QVERIFY(!captions.contains("Instagram"));

        setPage("Splash/SplashScreen.qml");
        // The first pass opens the rules, the second the sign-in dialog, over the same splash
        // page.
        for (int open = 0; open < 2; ++open) {
            if (open == 0)
                S::yesOrNoDialog->Show(
                    {}, {}, text(L::Keys::EULA), text(L::Keys::LETS_PLAY), text(L::Keys::RULES), true);
            else
                Dialogs::dialogAuthentication->ShowRegister({});
            step();
            QCoreApplication::processEvents();
            QQuickItem *title = find("TitleColumn");
            QVERIFY(title);
            const qreal titleBottom = title->mapToScene(QPointF(0, title->height())).y();
            // Starts at the bottom of the window and is lowered to the top edge of the highest
            // visible panel. If no panel is found it keeps the window's height, which the first
            // check below reports. With the title ending at 200, a panel starting at 240 passes
            // and one at 180 fails with "200 > 180".
            qreal panelTop = view->height();
            for (const char *root : { "YesOrNoDialog", "DialogAuthentication" })
                if (QQuickItem *dialog = find(root); dialog && dialog->isVisible())
                    if (QQuickItem *panel = find("Panel", dialog); panel && panel->isVisible())
                        panelTop = qMin(panelTop, panel->mapToScene({}).y());
            QVERIFY2(panelTop < view->height(), "no dialog panel showing");
            QVERIFY2(titleBottom <= panelTop,
                qPrintable(QStringLiteral("%1 > %2").arg(titleBottom).arg(panelTop)));
            // Closes the rules before the second pass, or their panel would still be measured next
            // to the sign-in one.
            S::yesOrNoDialog->Dismiss();
        }
    }

    void gallery_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "EN";
        QTest::newRow("Persian") << "FA";
    }

    // Takes each shot from a clean start: set the clock, load, set the page, open the dialog, run
    // a frame, grab the window, then drop everything. Nothing from one shot can therefore show in
    // the next. The pictures are not compared with anything; the test fails only if loading,
    // grabbing or saving does.
    void gallery()
    {
        QFETCH(QString, language);
        ManualClock clock;
        Clock::setInstance(&clock);
        for (const Shot &shot : shots()) {
            const bool night = shot.name.contains("night");
            // Set before load so that the page already finds this time when it is created. The
            // fixed date keeps the pictures independent of the day of the run; the shot
            // "splash_night_no_connection" gets 21:30 local time, the others noon.
            clock.setEpochMs(
                QDateTime(QDate(2025, 6, 21), night ? QTime(21, 30) : QTime(12, 0)).toMSecsSinceEpoch());
            load(language);
            setPage(shot.page);
            shot.open();
            step(); // the splash page's status line takes its text once per frame
            QCoreApplication::processEvents();
            const QImage picture = view->grabWindow();
            QVERIFY(!picture.isNull());
            // The language prefix keeps the two rows apart: the shot "rules" is saved as
            // en_rules.png and fa_rules.png.
            const QString file = shotsDir + "/" + language.toLower() + "_" + shot.name + ".png";
            QVERIFY2(picture.save(file), qPrintable(file));
            view.reset();
            env.tearDown();
        }
    }
};

// Supplies main with an application object and runs the slots. The moc include below is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestShellViews)
#include "tst_shellviews.moc"
