// The Dots and Boxes page offscreen at a phone's width, in English and in Persian: the bomb's
// aim marker and its blast are drawn over the aimed box with the board's own unit, and a
// picture of each is saved.

#include "MatchTestSupport.h"
#include "games/dots_and_boxes/DBPlayground.h"
#include "protocol/records/DB_Data.h"
#include "shell/components/Lang.h"

#include <QDir>
#include <QLineF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>

// Each macro references a statically linked QML plugin so the linker keeps it. Without them the
// page's import lines would find no registered types and the view would not reach Ready.
Q_IMPORT_QML_PLUGIN(Lumeno_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_MatchPlugin)
Q_IMPORT_QML_PLUGIN(Lumeno_Games_DotsAndBoxesPlugin)

using namespace lumeno;
using namespace lumeno::test;

namespace {

// Depth-first search through visual children rather than QObject children, since items made by a
// QML delegate need not have the page as their QObject ancestor. The root's own name is not
// tested, and null means no match.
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

// Advances game time in fixed sixtieths without waiting in real time: run(0.3) is 18 steps and
// run(0.8) is 48. Events are processed once at the end, so queued work is delivered before the
// caller looks at the items.
void run(double seconds)
{
    for (int i = 0; i < int(std::round(seconds * 60)); ++i)
        FrameClock::instance().step(1.0 / 60.0);
    QCoreApplication::processEvents();
}

// An item's rectangle in the coordinates of `relativeTo`.
QRectF rectIn(QQuickItem *item, QQuickItem *relativeTo)
{
    return item->mapRectToItem(relativeTo, QRectF(0, 0, item->width(), item->height()));
}

} // namespace

class TestDBView : public QObject
{
    Q_OBJECT

private slots:
    void bombDrawnWhereAimed_data();
    void bombDrawnWhereAimed();
};

void TestDBView::bombDrawnWhereAimed_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "EN";
    QTest::newRow("Persian") << "FA";
}

void TestDBView::bombDrawnWhereAimed()
{
    QFETCH(QString, language);
    // The fixture and the match state are set up before the page loads, so the page finds the
    // players, the local seat 0 and the board size while it is being created.
    MatchFixture f;
    LocalizationManager::LoadLocalizedText(language);
    SharedData::UserData::Language = language;
    Lang::instance()->notifyLanguageChanged();
    MatchState::instance().setPlayerIDs(QList<int> { 100, 101 });
    MatchState::instance().setGamerTags(QList<QString> { "Guest1234", "Mina" });
    MatchState::instance().setPosition(0);
    MatchState::instance().setGameDimension(9);
    MatchState::instance().setPowerUpPrice(
        QMap<QString, int> { { QStringLiteral("Bomb"), 10 }, { QStringLiteral("BombsPerPlayer"), 2 } });

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(360, 640);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Lumeno/Games/DotsAndBoxes/qml/DotsAndBoxesPage.qml")));
    QVERIFY2(view.status() == QQuickView::Ready,
        qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *root = view.rootObject();
    DBPlayground *game = root->findChild<DBPlayground *>();
    QVERIFY(game && f.listener);
    // Serialises a record to JSON and hands it to the listener, so the page is driven through its
    // message decoding and not by direct calls.
    const auto feed = [&f](const DB_Data &d) { f.listener->OnMessageReceived(*JsonHelper::GetUtf8(d)); };
    DB_Data turn;
    turn.gameRequest = Codes::GAME_REQUEST_GB_CHANGE_TURN;
    turn.currentTurn = 0;
    // The turn goes to the local seat first, then the power-up is picked, confirmed and aimed at
    // box 3-3.
    feed(turn);
    game->explosionPowerUp();
    game->confirmPowerUp();
    game->tapCell(3, 3);
    run(0.3);

    QQuickItem *playground = find(root, "playground");
    QQuickItem *box = find(root, "3-3");
    QQuickItem *marker = find(root, "possibleExplosionArea");
    QVERIFY(playground && box && marker);
    QVERIFY(marker->isVisible());
    const double unit = game->board()->unit();
    // A board that was never laid out would have a tiny unit, and the size comparison below would
    // then prove little.
    QVERIFY(unit > 1.0);
    const QRectF boxRect = rectIn(box, playground);
    const QRectF markerRect = rectIn(marker, playground);
    // The marker is a number, not NaN: the box and a unit around it.
    QVERIFY2(
        std::isfinite(markerRect.x()) && markerRect.width() > 0, qPrintable(QString::number(markerRect.x())));
    QCOMPARE(markerRect.center(), boxRect.center());
    // One unit of margin on either side gives the box width plus two units, with half a pixel
    // allowed for rounding.
    QVERIFY(qAbs(markerRect.width() - (boxRect.width() + 2 * unit)) < 0.5);
    QVERIFY(markerRect.contains(boxRect));
    // Saving does not create directories, so the folder must exist first. The path is relative to
    // the working directory.
    QDir().mkpath(QStringLiteral("view-shots"));
    QVERIFY(
        view.grabWindow().save(QStringLiteral("view-shots/dots-%1-bomb-aimed.png").arg(language.toLower())));

    // The server's blast, then the fuse runs out: the blast is centred on the same box.
    DB_Data blast;
    blast.gameRequest = Codes::GAME_REQUEST_DB_EXPLODE_BLOCKS;
    blast.fillRow = 3;
    blast.fillColumn = 3;
    blast.fillWith = 0;
    // The four neighbours of box 3-3, then the box itself.
    blast.fillPoints = QList<Point> { { 2, 3 }, { 4, 3 }, { 3, 2 }, { 3, 4 }, { 3, 3 } };
    feed(blast);
    run(0.8);
    QQuickItem *explosion = find(root, "explosion");
    QVERIFY(explosion && explosion->isVisible());
    const QRectF blastRect = rectIn(explosion, playground);
    QVERIFY(std::isfinite(blastRect.x()) && blastRect.width() > boxRect.width());
    // The distance between the two centres covers both axes in one check and leaves half a pixel
    // of slack.
    QVERIFY(QLineF(blastRect.center(), boxRect.center()).length() < 0.5);
    QVERIFY(
        view.grabWindow().save(QStringLiteral("view-shots/dots-%1-bomb-blast.png").arg(language.toLower())));
}

QTEST_MAIN(TestDBView)
#include "tst_dbview.moc"
