#pragma once
// The splash page's picture: the night artwork before 07:00 and from 18:00 local time, the day
// artwork from 07:00 to 17:59. The hour comes from the program's clock; until start() reads it,
// neither shows (so the page draws no picture it does not show).

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class SplashManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dayVisible READ dayVisible NOTIFY changed)
    Q_PROPERTY(bool nightVisible READ nightVisible NOTIFY changed)

public:
    explicit SplashManager(QObject *parent = nullptr);

    // Reads the local hour and shows one of the two artworks.
    Q_INVOKABLE void start();
    static bool IsNight(int hour) { return hour < 7 || hour > 17; }

    bool dayVisible() const { return m_day; }
    bool nightVisible() const { return m_night; }

signals:
    void changed();

private:
    bool m_day = false;
    bool m_night = false;
};

} // namespace lumeno
