#pragma once
// The Word Eater page: the game is not playable yet, so the page shows its title and that it
// is coming soon. It sends nothing on the pipeline; the player leaves through the quit-game
// dialog, which closes the pipeline.

#include "match/common/GamePage.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class WordEaterPlayground : public lumeno::GamePage
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString comingSoon READ comingSoon CONSTANT)

public:
    explicit WordEaterPlayground(QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString comingSoon() const { return m_comingSoon; }

    void back() override;
    // It takes no messages.
    void OnMessageReceived(const QByteArray &) override { }

protected:
    void leaveMatch() override;
    // The back key does what the back button does.
    bool backKey() override
    {
        back();
        return true;
    }

private:
    // Reached without a match there is nothing to leave: the page goes straight to the main
    // menu, and says so (true).
    static bool leftWithoutMatch();

    QString m_title;
    QString m_comingSoon;
};

} // namespace lumeno
