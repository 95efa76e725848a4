#pragma once
// The leaderboard page's two tabs, "Tab Daily" and "Tab Weekly": their captions, which one is in
// front, and which tab button responds (the one of the tab behind).

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class LeaderboardEventManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString dailyCaption READ dailyCaption CONSTANT)
    Q_PROPERTY(QString weeklyCaption READ weeklyCaption CONSTANT)
    Q_PROPERTY(bool dailyInFront READ dailyInFront NOTIFY tabChanged)
    Q_PROPERTY(bool dailyButtonEnabled READ dailyButtonEnabled NOTIFY tabChanged)
    Q_PROPERTY(bool weeklyButtonEnabled READ weeklyButtonEnabled NOTIFY tabChanged)
    // `PressedColor`: the tint the daily tab button takes once a tab has been chosen.
    Q_PROPERTY(QColor pressedColor MEMBER m_pressedColor NOTIFY pressedColorChanged)
    Q_PROPERTY(QColor dailyButtonTint READ dailyButtonTint NOTIFY tabChanged)

public:
    explicit LeaderboardEventManager(QObject *parent = nullptr);

    // The action of both tab buttons: "TabButtonDaily" or "TabButtonWeekly".
    Q_INVOKABLE void SelectTab(const QString &selectedGo);

    QString dailyCaption() const { return m_dailyCaption; }
    QString weeklyCaption() const { return m_weeklyCaption; }
    bool dailyInFront() const { return m_dailyInFront; }
    bool dailyButtonEnabled() const { return !m_dailyInFront; }
    bool weeklyButtonEnabled() const { return m_dailyInFront; }
    QColor dailyButtonTint() const { return m_dailyTint; }

signals:
    void tabChanged();
    void pressedColorChanged();

private:
    QString m_dailyCaption;
    QString m_weeklyCaption;
    bool m_dailyInFront = true;
    QColor m_pressedColor = QColor(0xFF, 0xB0, 0x20);
    QColor m_dailyTint = Qt::white;
};

} // namespace lumeno
