#pragma once
// The localized texts, digits and writing direction for QML: `Lang.text("Quit")`. Bindings
// that read `Lang.revision` are evaluated again after the language changes.

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace lumeno {

class Lang : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(bool rtl READ rtl NOTIFY changed)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(QFont font READ font NOTIFY changed)

public:
    static Lang *instance();
    static Lang *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QString text(const QString &key) const;
    Q_INVOKABLE QString number(int n) const;
    Q_INVOKABLE QString signedNumber(int n) const;
    // Fills "$0", "$1", … with the arguments.
    Q_INVOKABLE QString fill(const QString &key, const QStringList &args) const;

    int revision() const { return m_revision; }
    bool rtl() const;
    QString code() const;
    QFont font() const;

    // Called after the texts of another language were loaded.
    void notifyLanguageChanged();

signals:
    void changed();

private:
    Lang() = default;
    int m_revision = 0;
};

} // namespace lumeno
