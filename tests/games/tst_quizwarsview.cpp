// The Quiz Wars page offscreen at a phone's width, in English and in Persian: every named part
// is there, the options take taps only once the fourth has appeared, an avatar lands on the
// spot its choice names, the result colours the plates, and a picture of the question and of
// the result is saved in each language.

#include "MatchTestSupport.h"
#include "games/quiz_wars/QuizWarsEventManager.h"
#include "protocol/records/QW_Data.h"
#include "shell/components/Lang.h"

#include <QDir>
#include <QLineF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>

// The real QML page is loaded into a window and driven through one question, once in each
// language. Messages enter through the listener that the page registers on loading, frames are
// stepped by hand, and the results are read from the items of the visual tree, found by object
// name. The order is that of a match: options, text, a tap, choices and result, each building on
// the state left by the one before. The three plugins are linked statically, so they have to be
// imported here for the engine to find their QML modules.
Q_IMPORT_QML_PLUGIN(Lumeno_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_MatchPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Games_QuizWarsPlugin)

using namespace lumeno;
using namespace lumeno::test;

namespace {

// By the visual tree, where the repeaters put their items.
QQuickItem *find(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *below = find(child, name))
            return below;
    }
    return nullptr;
}

// Stepping the clock moves the page's state, and processing events afterwards lets queued updates
// reach the items before they are checked.
void run(double seconds)
{
    for (int i = 0; i < int(std::round(seconds * 60)); ++i)
        FrameClock::instance().step(1.0 / 60.0);
    QCoreApplication::processEvents();
}

} // namespace

// Runs the whole sequence once per language, with a new fixture and a new window each time.
class TestQuizWarsView : public QObject
{
    Q_OBJECT

private slots:
    void pageOnScreen_data();
    void pageOnScreen();
};

void TestQuizWarsView::pageOnScreen_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "EN";
    QTest::newRow("Persian") << "FA";
}

void TestQuizWarsView::pageOnScreen()
{
    QFETCH(QString, language);
    const bool persian = language == QLatin1String("FA");
    // Declared before the view, so it outlives the page that the view owns.
    MatchFixture f;
    LocalizationManager::LoadLocalizedText(language);
    SharedData::UserData::Language = language;
    // Comes after the new texts are loaded, so that whatever reads them again on this signal gets
    // the right language.
    Lang::instance()->notifyLanguageChanged();
    // The match has to be set up before setSource(), which creates the page.
    MatchState::instance().setPlayerIDs(QList<int> { 100, 101, 102, 103 });
    MatchState::instance().setGamerTags(QList<QString> { "Guest1234", "Mina", "Arash", "Darya" });
    MatchState::instance().setPosition(0);
    MatchState::instance().setPowerUpPrice(QMap<QString, int> { { QuizWarsEventManager::kRemovePriceKey, 10 } });

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The root item takes the window's size, so the layout is checked at 360 by 660.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(360, 660);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Lumeno/Games/QuizWars/qml/QuizWarsPage.qml")));
    QVERIFY2(view.status() == QQuickView::Ready,
        qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *root = view.rootObject();
    // Set when the page registers itself on loading. Without it no message below could be
    // delivered.
    QVERIFY(f.listener);

    // A sample from each group of parts, with the first or last of a row where parts repeat. The
    // numbering varies: holders count from 0, while options in the names of spots and frames count
    // from 1.
    const QStringList names = { "Canvas in screen", "timer", "question", "powerUpRemoveOptionButton",
        "backButton", "holderWoodZero", "holderWoodThree", "holderPlayerTwo", "playerName3",
        "txtScorePlayer1", "playerThree", "UpperLayer2", "Option holder0", "Option holder3",
        "backgroundBrown2", "TextOptionHolder1", "correctOrIncorrectOptionsFour", "holderOption4spot3",
        "frameOption1spot0" };
    for (const QString &name : names)
        QVERIFY2(find(root, name), qPrintable(name));

    const auto feed = [&f](const QW_Data &d) { f.listener->OnMessageReceived(*JsonHelper::GetUtf8(d)); };
    QW_Data options;
    options.gameRequest = Codes::GAME_REQUEST_QW_SHOW_OPTIONS;
    Question &o = options.question.emplace();
    o.option1 = persian ? QStringLiteral("شیراز") : QStringLiteral("Canberra");
    o.option2 = persian ? QStringLiteral("اصفهان") : QStringLiteral("Sydney");
    o.option3 = persian ? QStringLiteral("یزد") : QStringLiteral("Melbourne");
    o.option4 = persian ? QStringLiteral("کرمان") : QStringLiteral("Perth");
    feed(options);
    // The third option appears at 2.5 s and the fourth at 3.0 s, so 2.6 s falls between them and
    // the further 0.5 s passes the fourth.
    run(2.6);
    QVERIFY(find(root, "Option holder2")->isVisible());
    QVERIFY(!find(root, "Option holder2")->isEnabled()); // taps wait for the fourth
    run(0.5);
    QVERIFY(find(root, "Option holder3")->isVisible());
    QVERIFY(find(root, "Option holder3")->isEnabled());
    QCOMPARE(find(root, "TextOptionHolder0")->property("text").toString(), o.option1);

    QW_Data text;
    text.gameRequest = Codes::GAME_REQUEST_QW_SET_QUESTION;
    text.question.emplace().questionText = persian ? QStringLiteral("مرکز استان فارس کدام شهر است؟")
                                                   : QStringLiteral("What is the capital of Australia?");
    text.question->providerName = persian ? QStringLiteral("سارا کریمی") : QStringLiteral("Nora Hale");
    feed(text);
    QCoreApplication::processEvents();
    QCOMPARE(find(root, "question")->property("text").toString(), text.question->questionText);
    QVERIFY(find(root, "questionProvider")->isVisible());

    // A tap on the first option's plate goes to the pipeline.
    QQuickItem *first = find(root, "Option holder0");
    // The centre of the plate is mapped to the scene because the click is given in window
    // coordinates. It passes through the real input handling, so an item lying over the plate
    // would make this fail.
    QTest::mouseClick(&view, Qt::LeftButton, {},
        first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint());
    QCOMPARE(f.written.size(), 1);

    QW_Data sync;
    sync.gameRequest = Codes::GAME_REQUEST_QW_SYNC_CHOICES;
    // Seats 1 and 0 share the first option on spots 0 and 1, and seat 3 takes the third option.
    // Seat 0 therefore belongs on option 1, spot 1, the item looked up below.
    sync.choices = QList<QW_Choice> { { 1, 1, 0 }, { 0, 1, 1 }, { 3, 3, 0 } };
    feed(sync);
    run(1.0);
    // The avatar's centre sits on its spot's centre.
    QQuickItem *avatar = find(root, "playerZero");
    QQuickItem *spot = find(root, "holderOption1spot1");
    // mapToScene() takes in every parent's position and scale, so the shrunken avatar and the spot
    // can be compared although they have different parents.
    const QPointF a = avatar->mapToScene(QPointF(avatar->width() / 2, avatar->height() / 2));
    const QPointF s = spot->mapToScene(QPointF(spot->width() / 2, spot->height() / 2));
    // Less than a pixel apart is enough here, as the layout may round positions. The message gives
    // both points if it fails.
    QVERIFY2(QLineF(a, s).length() < 1.0,
        qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(a.x()).arg(a.y()).arg(s.x()).arg(s.y())));
    // save() does not create folders and would return false without this one. The path is relative
    // to the working directory.
    QDir().mkpath(QStringLiteral("view-shots"));
    QVERIFY(view.grabWindow().save(
        QStringLiteral("view-shots/quizwars-%1-question.png").arg(language.toLower())));

    QW_Data result;
    result.gameRequest = Codes::GAME_REQUEST_QW_BROADCAST_RESULT;
    result.scores = QList<int> { 3, 4, 0, 0 };
    // Answer 1 is index 0, so backgroundBrown0 turns green and backgroundBrown2 red.
    result.question.emplace().answer = 1;
    feed(result);
    run(0.5);
    QCOMPARE(find(root, "backgroundBrown0")->property("color").value<QColor>(), QColor("#429B08"));
    QCOMPARE(find(root, "backgroundBrown2")->property("color").value<QColor>(), QColor("#A51138"));
    QVERIFY(!find(root, "Option holder0")->isEnabled());
    // The digits follow the language, so the expected 4 of seat 1 goes through the same
    // localization as the page's.
    QCOMPARE(find(root, "txtScorePlayer1")->property("text").toString(),
        LocalizationManager::GetLocalizedNumber(4));
    QVERIFY(
        view.grabWindow().save(QStringLiteral("view-shots/quizwars-%1-result.png").arg(language.toLower())));
    // The language is a static setting that outlives this row, so it is put back to English.
    SharedData::UserData::Language = QStringLiteral("EN");
}

QTEST_MAIN(TestQuizWarsView)
#include "tst_quizwarsview.moc"
