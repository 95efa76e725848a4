#pragma once
// The Word Eater page: the game is not playable yet, so the page shows its title and that it
// is coming soon. It sends nothing on the pipeline; the player leaves through the quit-game
// dialog, which closes the pipeline.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class WordEaterPlayground : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString comingSoon READ comingSoon CONSTANT)
    Q_PROPERTY(bool quitDialogVisible READ quitDialogVisible NOTIFY quitDialogChanged)

public:
    explicit WordEaterPlayground(QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString comingSoon() const { return m_comingSoon; }
    bool quitDialogVisible() const { return m_quitDialog; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void confirmQuit();
    Q_INVOKABLE void cancelQuit();

signals:
    void quitDialogChanged();

private:
    QString m_title;
    QString m_comingSoon;
    bool m_quitDialog = false;
};

} // namespace lumeno
