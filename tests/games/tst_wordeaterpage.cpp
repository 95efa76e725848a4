// The Word Eater page: its title and "coming soon" in both languages, nothing on the pipeline,
// and the way out through the quit-game dialog.

#include "MatchTestSupport.h"
#include "games/word_eater/WordEaterPlayground.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::test;
using A = SharedResources::Audio;

class TestWordEaterPage : public QObject
{
    Q_OBJECT

private slots:
    void showsComingSoon_data();
    void showsComingSoon();
    void leavesThroughTheQuitDialog_data();
    void leavesThroughTheQuitDialog();
};

void TestWordEaterPage::showsComingSoon_data()
{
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
    // Must follow the fixture, whose constructor loads the English texts and would otherwise
    // replace the language of this row.
    LocalizationManager::LoadLocalizedText(language);
    WordEaterPlayground page;
    QCOMPARE(page.title(), title);
    QCOMPARE(page.comingSoon(), soon);
    // Two seconds of frames give anything sent late, not just during construction, time to show up
    // in the counts.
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
    // The flag is what the fixture answers when asked whether a shared quit-game dialog exists,
    // and it decides which branch below applies.
    MatchFixture f(shared);
    WordEaterPlayground page;
    page.back();
    QCOMPARE(f.plays(A::TabButtonSound), 1);
    if (shared) {
        // The fixture only counts the request, so there is no dialog to confirm and the test ends
        // here.
        QCOMPARE(f.quitDialogs, 1);
        QVERIFY(!page.quitDialogVisible());
        return;
    }
    QVERIFY(page.quitDialogVisible());
    page.cancelQuit();
    // Cancelling keeps the connection. Going back once more opens the dialog again, and confirming
    // then disconnects exactly once.
    QCOMPARE(f.disconnects, 0);
    page.back();
    page.confirmQuit();
    QVERIFY(!page.quitDialogVisible());
    QCOMPARE(f.disconnects, 1);
}

QTEST_MAIN(TestWordEaterPage)
#include "tst_wordeaterpage.moc"
