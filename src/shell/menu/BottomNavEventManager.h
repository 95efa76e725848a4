#pragma once
// The bottom navigation bar and the information header above the pages: one for the whole run.
// The router shows it on the pages that have it and locks the tab of the page that is open.

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class BottomNavEventManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(QStringList lockedTabs READ lockedTabs NOTIFY tabsChanged)

public:
    explicit BottomNavEventManager(QObject *parent = nullptr);
    ~BottomNavEventManager() override;

    static inline BottomNavEventManager *bottomNavEventManager = nullptr;

    // Shows or hides the bar together with its header.
    Q_INVOKABLE void SetActive(bool state);
    bool isActive() const { return m_active; }

    Q_INVOKABLE void SetTabClickable(const QString &tab, bool clickable);
    Q_INVOKABLE bool IsTabClickable(const QString &tab) const { return !m_locked.contains(tab); }
    QStringList lockedTabs() const { return QStringList(m_locked.begin(), m_locked.end()); }

signals:
    void activeChanged();
    void tabsChanged();

private:
    bool m_active = false;
    QSet<QString> m_locked;
};

} // namespace lumeno
