#pragma once
// An integer that moves from one value to another over two seconds of frame time, along a smooth
// step, once per frame of the FrameClock. Bars bind `value`; TextValueLerp adds the text form.

#include <QObject>

#include <optional>

namespace lumeno {

class ValueLerp : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    explicit ValueLerp(QObject *parent = nullptr);

    // Shows `from` at once, then follows the smooth step each frame until `to` is shown. A new
    // start replaces the running one.
    Q_INVOKABLE void start(int from, int to);
    Q_INVOKABLE void stop();

    int value() const { return m_value; }
    bool running() const { return m_running; }

signals:
    void valueChanged();
    void runningChanged();
    void finished();

protected:
    virtual void show(int value);

private:
    void step();

    int m_from = 0;
    int m_to = 0;
    double m_start = 0.0;
    // Nothing shown yet: kept apart from every int, so that a target of -1 is still shown.
    std::optional<int> m_lastShown;
    int m_value = 0;
    bool m_running = false;
    QMetaObject::Connection m_frame;
};

} // namespace lumeno
