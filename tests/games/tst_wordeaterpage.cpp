// The Word Eater page: its title and "coming soon" in both languages, nothing on the pipeline,
// and the way out through the quit-game dialog.

#include "MatchTestSupport.h"
#include "games/word_eater/WordEaterPlayground.h"
#include "shell/components/Lang.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be imported by name, or the linker may drop them and the page's QML
// modules cannot be found at run time.
Q_IMPORT_QML_PLUGIN(Lumeno_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Games_WordEaterPlugin)

using namespace lumeno;
using namespace lumeno::test;
using A = SharedResources::Audio;

// Most checks drive the page object directly from C++; only pageOnScreen loads the QML and needs a
// window.
class TestWordEaterPage : public QObject
{
    Q_OBJECT

private slots:
    void showsComingSoon_data();
    void showsComingSoon();
    void leavesThroughTheQuitDialog_data();
    void leavesThroughTheQuitDialog();
    void withoutAMatchBackGoesToTheMenu_data();
    void withoutAMatchBackGoesToTheMenu();
    void pageOnScreen_data();
    void pageOnScreen();
};

void TestWordEaterPage::showsComingSoon_data()
{
    // The same rows serve pageOnScreen, so a language added here is also drawn and saved as
    // pictures.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("soon");
    QTest::newRow("English") << "EN"
                             << "Word Eater"
                             << "Coming soon!";
    QTest::newRow("Persian") << "FA"
                             << "کلمه خور"
                             << "به زودی!";
}

void TestWordEaterPage::showsComingSoon()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, soon);
    MatchFixture f;
    // Has to come after the fixture, whose constructor loads the English texts, and before the
    // page is made.
    LocalizationManager::LoadLocalizedText(language);
    WordEaterPlayground page;
    QCOMPARE(page.title(), title);
    QCOMPARE(page.comingSoon(), soon);
    // Two seconds of frames give anything that is driven by the frame clock time to show itself
    // before the silence is checked.
    MatchFixture::frames(120);
    // Nothing travels: no listener, no game-ready message, no writes.
    QCOMPARE(f.listener, nullptr);
    QCOMPARE(f.gameReadies, 0);
    QVERIFY(f.written.isEmpty());
}

void TestWordEaterPage::leavesThroughTheQuitDialog_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("the shared dialog") << true;
    QTest::newRow("the page's own") << false;
}

void TestWordEaterPage::leavesThroughTheQuitDialog()
{
    QFETCH(bool, shared);
    MatchFixture f(shared);
    WordEaterPlayground page;
    page.back();
    QCOMPARE(f.plays(A::TabButtonSound), 1);
    // With a shared dialog the page only asks the shell to show it, and its own dialog must stay
    // hidden.
    if (shared) {
        QCOMPARE(f.quitDialogs, 1);
        QVERIFY(!page.quitDialogVisible());
        return;
    }
    QVERIFY(page.quitDialogVisible());
    // Cancel and confirm are tried in one go, so the final count of one disconnect also shows that
    // cancelling added none.
    page.cancelQuit();
    QCOMPARE(f.disconnects, 0);
    page.back();
    page.confirmQuit();
    QVERIFY(!page.quitDialogVisible());
    QCOMPARE(f.disconnects, 1);
}

void TestWordEaterPage::withoutAMatchBackGoesToTheMenu_data()
{
    // These are the ways out once the match connection is gone. All of them must lead to the main
    // menu, since there is nothing left to disconnect from.
    QTest::addColumn<QString>("how");
    QTest::newRow("the back button") << "button";
    QTest::newRow("the device back key") << "key";
    QTest::newRow("Leave in the page's dialog") << "leave";
}

void TestWordEaterPage::withoutAMatchBackGoesToTheMenu()
{
    QFETCH(QString, how);
    MatchFixture f(false);
    WordEaterPlayground page;
    if (how == "leave") {
        // The dialog has to be opened before the connection is dropped, because back() without a
        // match skips the question and goes to the menu.
        page.back(); // the dialog, while a match is still open
        QVERIFY(page.quitDialogVisible());
    }
    f.connected = false;
    if (how == "button")
        page.back();
    else if (how == "key") {
        // The key arrives as a signal on the shared resources, not as a call on the page, so this
        // row also checks that the page listens for it.
        SharedResources::instance()->backKeyPressed();
        MatchFixture::frames(1);
    }
    else
        page.confirmQuit();
    QCOMPARE(f.mainMenus, 1);
    QCOMPARE(f.disconnects, 0);
    QVERIFY(!page.quitDialogVisible());
}

void TestWordEaterPage::pageOnScreen_data()
{
    showsComingSoon_data();
}

// The page itself, offscreen at a phone's width: title, picture and "coming soon" show, the
// back button asks the quit question; a picture of it is saved in each language.
void TestWordEaterPage::pageOnScreen()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, soon);
    MatchFixture f;
    LocalizationManager::LoadLocalizedText(language);
    // Loading the texts is not enough for the QML side: the language setting is changed too, and
    // the notification tells bindings made through Lang to read their texts again.
    SharedData::UserData::Language = language;
    Lang::instance()->notifyLanguageChanged();
    QQuickView view;
    // The modules are compiled into the resources, so the engine has to be told to look for
    // imports there.
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(360, 640);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Lumeno/Games/WordEater/qml/WordEaterPage.qml")));
    QVERIFY2(view.status() == QQuickView::Ready,
        qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *root = view.rootObject();
    // Finds items by their objectName and returns null for an unknown one, so renaming an item in
    // the QML breaks these lookups.
    const auto item = [root](const char *name) { return root->findChild<QQuickItem *>(QLatin1String(name)); };
    for (const char *name : { "wordEaterTitle", "comingSoon", "wordEaterArt", "backButton" })
        QVERIFY2(item(name) && item(name)->isVisible(), name);
    QCOMPARE(item("wordEaterTitle")->property("text").toString(), title);
    QCOMPARE(item("comingSoon")->property("text").toString(), soon);
    QVERIFY(!item("DialogQuitGame")->isVisible());
    // The path is relative, so the pictures land in the directory the test is run from.
    QDir().mkpath(QStringLiteral("view-shots"));
    QVERIFY(view.grabWindow().save(QStringLiteral("view-shots/wordeater-%1.png").arg(language.toLower())));
    QQuickItem *back = item("backButton");
    // The click goes to the centre of the button in scene coordinates, which match the window's
    // here because the view shows the scene from its origin.
    QTest::mouseClick(&view, Qt::LeftButton, {},
        back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
    // Keeps checking while events are processed, as the dialog need not be visible the moment the
    // click returns.
    QTRY_VERIFY(item("DialogQuitGame")->isVisible());
    QVERIFY(
        view.grabWindow().save(QStringLiteral("view-shots/wordeater-%1-quit.png").arg(language.toLower())));
    QVERIFY(f.written.isEmpty());
    // The language is a static that outlives this fixture, so it is put back for whatever runs
    // next in the same process.
    SharedData::UserData::Language = QStringLiteral("EN");
}

QTEST_MAIN(TestWordEaterPage)
#include "tst_wordeaterpage.moc"
