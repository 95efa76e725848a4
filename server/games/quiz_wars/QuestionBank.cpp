/*
 * Reads question banks from JSON into one list per language, looks lists up with English as the
 * fallback, and checks them for faults. Loading carries on past malformed rows and notes them in
 * m_loadProblems, which problems() puts ahead of what it finds itself. builtIn() fills a single
 * bank on first use and shares it as const from then on.
 */
#include "QuestionBank.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <limits>

// Stays outside the namespace because Q_INIT_RESOURCE declares the resource's init function where
// it is expanded, and that function is a global one.
inline void initQuizWarsQuestions()
{
    Q_INIT_RESOURCE(quiz_wars_questions);
}

namespace lumeno::server {

namespace {

// Questions count as the same when they differ only in case, spacing or end punctuation.
QString normalized(const QString &text)
{
    QString t = text.simplified().toLower();
    // Takes off a whole run of end marks: "Who  won ?!" is first simplified to "who won ?!", then
    // loses both marks, and the trim below drops the blank left before them.
    while (!t.isEmpty() && (t.back() == u'?' || t.back() == u'؟' || t.back() == u'.' || t.back() == u'!'))
        t.chop(1);
    return t.trimmed();
}

} // namespace

bool QuestionBank::load(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject()) {
        m_loadProblems.append(QStringLiteral("not a JSON object: %1").arg(error.errorString()));
        return false;
    }
    const QJsonObject root = doc.object();
    // Upper case here matches the lookup in questions(), so "en" and "EN" share one list.
    const QString language = root.value(QLatin1String("language")).toString().toUpper();
    if (language.isEmpty()) {
        m_loadProblems.append(QStringLiteral("a bank without a language"));
        return false;
    }
    // The entry is created even if no question follows, and an empty list brings sharedSize() down
    // to 0. A second file of the same language adds to the end of the list.
    QList<BankQuestion> &list = m_byLanguage[language];
    for (const QJsonValue &topicValue : root.value(QLatin1String("topics")).toArray()) {
        const QJsonObject topic = topicValue.toObject();
        const QString name = topic.value(QLatin1String("topic")).toString();
        const QString designer = topic.value(QLatin1String("designer")).toString();
        for (const QJsonValue &q : topic.value(QLatin1String("questions")).toArray()) {
            const QJsonArray row = q.toArray();
            // Leaving a row out moves every later question of this language down one index, so
            // they no longer line up with the other languages.
            if (row.size() != 5) {
                m_loadProblems.append(
                    QStringLiteral("%1/%2: a question needs its text and four options").arg(language, name));
                continue;
            }
            BankQuestion b;
            b.text = row.at(0).toString().trimmed();
            for (int i = 0; i < 4; ++i)
                b.options[i] = row.at(i + 1).toString().trimmed();
            b.designer = designer;
            b.topic = name;
            list.append(std::move(b));
        }
    }
    // Skipped rows do not fail the load; they show only in problems().
    return true;
}

bool QuestionBank::loadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_loadProblems.append(QStringLiteral("cannot read %1").arg(path));
        return false;
    }
    return load(f.readAll());
}

const QList<BankQuestion> &QuestionBank::questions(const QString &language) const
{
    // Static, so that the reference returned for a bank without English outlives the call.
    static const QList<BankQuestion> none;
    auto it = m_byLanguage.constFind(language.toUpper());
    // A language that was loaded but holds no questions falls back to English as well.
    if (it != m_byLanguage.constEnd() && !it->isEmpty())
        return *it;
    it = m_byLanguage.constFind(QStringLiteral("EN"));
    return it != m_byLanguage.constEnd() ? *it : none;
}

int QuestionBank::sharedSize() const
{
    // Without this an empty bank would return the starting maximum below.
    if (m_byLanguage.isEmpty())
        return 0;
    // Starts at the maximum so that the first list always replaces it; lists of 300 and 298
    // questions give 298, and indices 0 to 297 exist in both.
    int n = std::numeric_limits<int>::max();
    for (const QList<BankQuestion> &list : m_byLanguage)
        n = qMin(n, int(list.size()));
    return n;
}

QStringList QuestionBank::problems() const
{
    QStringList out = m_loadProblems;
    // Every language against the first one (in a fixed order, for a stable report).
    QStringList languages = m_byLanguage.keys();
    languages.sort();
    for (int l = 1; l < languages.size(); ++l) {
        // value() returns a copy, which the const reference keeps alive for this pass of the loop.
        const QList<BankQuestion> &a = m_byLanguage.value(languages[0]);
        const QList<BankQuestion> &b = m_byLanguage.value(languages[l]);
        if (a.size() != b.size())
            out.append(QStringLiteral("%1 holds %2 questions, %3 holds %4")
                           .arg(languages[0])
                           .arg(a.size())
                           .arg(languages[l])
                           .arg(b.size()));
        for (int i = 0; i < qMin(a.size(), b.size()); ++i) {
            if (a[i].topic != b[i].topic) {
                out.append(QStringLiteral("question %1 is on %2 in %3 but on %4 in %5")
                               .arg(i)
                               .arg(a[i].topic, languages[0], b[i].topic, languages[l]));
                // One missing question shifts all that follow, so only the first mismatch of each
                // language is reported.
                break;
            }
        }
    }
    for (auto it = m_byLanguage.constBegin(); it != m_byLanguage.constEnd(); ++it) {
        QSet<QString> seen;
        for (const BankQuestion &q : *it) {
            const QString where = QStringLiteral("%1 \"%2\"").arg(it.key(), q.text.left(60));
            if (q.text.isEmpty())
                out.append(QStringLiteral("%1: no text").arg(where));
            if (q.designer.trimmed().isEmpty())
                out.append(QStringLiteral("%1: no designer").arg(where));
            // Options are compared in normalized form: "Paris" and "paris." fall together and
            // leave three entries. Two blank options do too, so they are reported both as blank
            // and as repeated.
            QSet<QString> options;
            for (const QString &o : q.options) {
                if (o.isEmpty())
                    out.append(QStringLiteral("%1: a blank option").arg(where));
                options.insert(normalized(o));
            }
            if (options.size() != 4)
                out.append(QStringLiteral("%1: options repeat").arg(where));
            // `seen` is made anew for each language, since the same question is expected once in
            // every one of them.
            const QString key = normalized(q.text);
            if (seen.contains(key))
                out.append(QStringLiteral("%1: asked twice").arg(where));
            seen.insert(key);
        }
    }
    return out;
}

const QuestionBank &QuestionBank::builtIn()
{
    // A function-local static is initialized once, even when several threads arrive together. The
    // results of loadFile() are not checked here; a file that fails leaves its reason in
    // problems().
    static const QuestionBank bank = [] {
        initQuizWarsQuestions();
        QuestionBank b;
        b.loadFile(QStringLiteral(":/lumeno/server/questions/quiz_wars_en.json"));
        b.loadFile(QStringLiteral(":/lumeno/server/questions/quiz_wars_fa.json"));
        return b;
    }();
    return bank;
}

} // namespace lumeno::server
