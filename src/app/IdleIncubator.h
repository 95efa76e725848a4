#pragma once
// Makes the objects of asynchronous QML loads (the router's pages, loaded behind the page on
// screen) whenever the main thread has nothing else to do, in short slices with the event loop
// run between them, so frames and input still come through. The window's own controller makes
// them only in a third of each frame and then waits for the next, which stretches a page of
// 15 ms of work over 50 ms.

#include <QObject>
#include <QTimer>
#include <QtQml/QQmlIncubationController>

namespace lumeno {

class IdleIncubator : public QObject, public QQmlIncubationController
{
public:
    explicit IdleIncubator(QObject *parent = nullptr);

    // The longest slice of object making between two passes of the event loop.
    static constexpr int kSliceMs = 4;

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    QTimer m_timer;
};

} // namespace lumeno
