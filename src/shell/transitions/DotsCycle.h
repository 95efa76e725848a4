#pragma once
// A repeating sequence of short texts, each shown for its own time, optionally after a first
// wait with no text: the dots of loading labels and status lines.

#include <QList>
#include <QString>

namespace lumeno {

class DotsCycle
{
public:
    struct Step
    {
        QString text;
        double seconds;
    };

    explicit DotsCycle(QList<Step> steps, double firstWait = 0.0);

    // Moves the cycle on by dt seconds; true when the text changed.
    bool advance(double dt);
    QString text() const;

private:
    QList<Step> m_steps;
    double m_wait;
    int m_index = 0;
    double m_elapsed = 0.0;
};

} // namespace lumeno
