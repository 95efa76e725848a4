#pragma once
// Dots after a loading label: ".", "..", "..." for a tenth of a second each, then nothing for
// half a second, from the moment it is made and for as long as it lives.

#include "shell/transitions/DotsCycle.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class Loading : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit Loading(QObject *parent = nullptr);

    QString text() const { return m_cycle.text(); }

signals:
    void textChanged();

private:
    DotsCycle m_cycle;
};

} // namespace lumeno
