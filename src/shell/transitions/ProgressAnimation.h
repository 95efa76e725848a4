#pragma once
// A spinning progress icon: the rotation grows by rotateSpeed degrees per second of frame time.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class ProgressAnimation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double rotateSpeed MEMBER rotateSpeed NOTIFY rotationChanged)
    Q_PROPERTY(double rotation READ rotation NOTIFY rotationChanged)
    Q_PROPERTY(bool running MEMBER running NOTIFY rotationChanged)

public:
    explicit ProgressAnimation(QObject *parent = nullptr);

    double rotateSpeed = 200.0;
    bool running = true;

    // Degrees, kept within 0..360.
    double rotation() const { return m_rotation; }

signals:
    void rotationChanged();

private:
    double m_rotation = 0.0;
};

} // namespace lumeno
