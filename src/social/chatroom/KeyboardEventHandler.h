#pragma once
// Hears the on-screen keyboard's height (pixels; 0 while hidden) from the platform's
// keyboard-height service from the moment it exists until it is destroyed.

#include <QObject>

namespace lumeno {

class KeyboardEventHandler : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardEventHandler(QObject *parent = nullptr);
    ~KeyboardEventHandler() override;

    int height() const { return m_height; }

signals:
    void heightChanged();

private:
    int m_height = 0;
};

} // namespace lumeno
