// The Quiz Wars question bank: the shipped bank is well formed in English and in Persian (four
// distinct options, the right one among them, a designer, no question twice), and the checks
// catch a bank that is not.

#include "QuestionBank.h"

#include <QSet>
#include <QTest>

using namespace lumeno::server;

// The shipped bank is only read, through builtIn(); the fault tests each fill a QuestionBank of
// their own from small JSON texts. They look at no result from load(): whatever is wrong is read
// back as text from problems().
class TestQuizWarsBank : public QObject
{
    Q_OBJECT

private slots:
    void shippedBank_data();
    void shippedBank();
    void faultsAreFound_data();
    void faultsAreFound();
    void languagesMustHoldTheSameQuestions_data();
    void languagesMustHoldTheSameQuestions();
};

void TestQuizWarsBank::shippedBank_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("script"); // a letter every question text has
    QTest::newRow("English") << QStringLiteral("EN") << QStringLiteral("[A-Za-z]");
    QTest::newRow("Persian") << QStringLiteral("FA") << QStringLiteral("[\\x{0600}-\\x{06FF}]");
}

void TestQuizWarsBank::shippedBank()
{
    QFETCH(QString, language);
    QFETCH(QString, script);
    const QuestionBank &bank = QuestionBank::builtIn();
    const QStringList problems = bank.problems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 10).join(QLatin1Char('\n'))));
    const QList<BankQuestion> &questions = bank.questions(language);
    QVERIFY2(questions.size() >= 300, qPrintable(QString::number(questions.size())));
    QCOMPARE(bank.size(language), int(questions.size()));
    QCOMPARE(bank.sharedSize(), int(questions.size())); // every question in both languages
    // One matching character is enough, so a Persian question may hold Latin names. The check also
    // shows that the language is there at all: a bank without Persian answers with its English
    // questions, which would not match the Persian range.
    const QRegularExpression letters(script);
    QSet<QString> topics;
    for (const BankQuestion &q : questions) {
        QVERIFY2(q.text.contains(letters), qPrintable(q.text));
        QVERIFY2(q.text.size() <= 160, qPrintable(q.text)); // fits the question panel
        for (const QString &o : q.options)
            QVERIFY2(o.size() <= 40, qPrintable(o)); // fits an option plate
        topics.insert(q.topic);
    }
    // The same English topic names are looked up for both languages, so they act as keys, not as
    // text to translate. Further topics are allowed.
    for (const char *topic : { "general", "geography", "science", "sport", "films", "games" })
        QVERIFY2(topics.contains(QLatin1String(topic)), topic);
}

void TestQuizWarsBank::faultsAreFound_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("fault");
    // Wraps the questions, each a text followed by its options, in one English topic. The designer
    // can be replaced so that a row can leave it empty.
    const auto bank = [](const char *questions, const char *designer = "Nora") {
        return QByteArray(R"({"language":"EN","topics":[{"topic":"t","designer":")") + designer
            + R"(","questions":[)" + questions + "]}]}";
    };
    // Both questions share their four options, which is no fault: options may repeat between
    // questions, not within one. An empty fault means that no problem is expected.
    QTest::newRow("sound") << bank(R"(["Q one?","a","b","c","d"],["Q two?","a","b","c","d"])") << QString();
    // "paris " differs from "Paris" in case and a trailing space, and still counts as the same
    // option.
    QTest::newRow("an option twice") << bank(R"(["Q?","Paris","Rome","paris ","Oslo"])") << "options repeat";
    QTest::newRow("a blank option") << bank(R"(["Q?","a","","c","d"])") << "blank option";
    QTest::newRow("no text") << bank(R"(["  ","a","b","c","d"])") << "no text";
    // "q  ONE" matches "Q one?" once case, spacing and the question mark are set aside. The
    // options differ, so the text alone decides.
    QTest::newRow("asked twice") << bank(R"(["Q one?","a","b","c","d"],["q  ONE","e","f","g","h"])")
                                 << "asked twice";
    QTest::newRow("three options") << bank(R"(["Q?","a","b","c"])") << "four options";
    QTest::newRow("no designer") << bank(R"(["Q?","a","b","c","d"])", "") << "no designer";
    QTest::newRow("not JSON") << QByteArray("{\"language\":") << "not a JSON object";
    QTest::newRow("no language") << QByteArray(R"({"topics":[]})") << "without a language";
}

void TestQuizWarsBank::faultsAreFound()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, fault);
    QuestionBank bank;
    bank.load(json);
    const QStringList problems = bank.problems();
    if (fault.isEmpty()) {
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(bank.size(QStringLiteral("EN")), 2);
        QCOMPARE(bank.questions(QStringLiteral("FA")).size(), 2); // no Persian: English
        return;
    }
    // Looks for a fragment in all problems together, so extra wording or a second problem does not
    // fail the row.
    QVERIFY2(problems.join(QLatin1Char('\n')).contains(fault), qPrintable(problems.join(QLatin1Char('\n'))));
}

// The question texts differ between the languages even in the sound row, so the faults show in the
// count and in the topic at each index.
void TestQuizWarsBank::languagesMustHoldTheSameQuestions_data()
{
    QTest::addColumn<QByteArray>("persian");
    QTest::addColumn<QString>("fault");
    const auto bank
        = [](const char *topics) { return QByteArray(R"({"language":"FA","topics":[)") + topics + "]}"; };
    QTest::newRow("the same") << bank(R"({"topic":"a","designer":"س","questions":[["پ۱","۱","۲","۳","۴"]]},
        {"topic":"b","designer":"س","questions":[["پ۲","۱","۲","۳","۴"]]})")
                              << QString();
    QTest::newRow("one question short")
        << bank(R"({"topic":"a","designer":"س","questions":[["پ۱","۱","۲","۳","۴"]]})")
        << "holds 2 questions";
    // Both sides hold two questions, so the count agrees; English has topic a at index 0 and
    // Persian has b.
    QTest::newRow("topics in another order")
        << bank(R"({"topic":"b","designer":"س","questions":[["پ۲","۱","۲","۳","۴"]]},
        {"topic":"a","designer":"س","questions":[["پ۱","۱","۲","۳","۴"]]})")
        << "question 0 is on a";
}

void TestQuizWarsBank::languagesMustHoldTheSameQuestions()
{
    QFETCH(QByteArray, persian);
    QFETCH(QString, fault);
    QuestionBank bank;
    bank.load(R"({"language":"EN","topics":[{"topic":"a","designer":"N","questions":[["Q1","a","b","c","d"]]},
        {"topic":"b","designer":"N","questions":[["Q2","a","b","c","d"]]}]})");
    // A second load() adds its language beside the first instead of replacing it, which lets
    // problems() compare the two.
    bank.load(persian);
    const QString problems = bank.problems().join(QLatin1Char('\n'));
    if (fault.isEmpty())
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    else
        QVERIFY2(problems.contains(fault), qPrintable(problems));
}

QTEST_GUILESS_MAIN(TestQuizWarsBank)
#include "tst_quizwarsbank.moc"
