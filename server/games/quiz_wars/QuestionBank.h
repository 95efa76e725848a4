#pragma once
// The trivia questions of Quiz Wars, one list per language, read from the bank's JSON files.
// A file holds topics, each with its designer and its questions; a question is its text
// followed by four options, the right one first (the engine shuffles the options it asks).
// The languages hold the same questions in the same order: question i of every language is
// one question, its options in the same order, so a match draws once and every player reads
// the same question, with the same right option, in their own language.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace lumeno::server {

struct BankQuestion
{
    QString text;
    std::array<QString, 4> options; // options[0] is the right one
    QString designer;
    QString topic;
};

class QuestionBank
{
public:
    // Adds the questions of one bank file; false (and a reason in problems()) when the file
    // is not a bank.
    bool load(const QByteArray &json);
    bool loadFile(const QString &path);

    // The languages with questions ("EN", "FA").
    QStringList languages() const { return m_byLanguage.keys(); }
    // The questions of `language`, or of English when the language has none.
    const QList<BankQuestion> &questions(const QString &language) const;
    int size(const QString &language) const { return int(m_byLanguage.value(language).size()); }
    // The questions every language has: the indices a match may draw.
    int sharedSize() const;

    // What is wrong with the questions read so far: blank texts, missing designers, options
    // that are blank or repeated, questions asked twice, and languages that do not hold the
    // same questions (a different count, or another topic at the same place). Empty for a
    // sound bank.
    QStringList problems() const;

    // The bank shipped with the server, read once.
    static const QuestionBank &builtIn();

private:
    QHash<QString, QList<BankQuestion>> m_byLanguage;
    QStringList m_loadProblems;
};

} // namespace lumeno::server
