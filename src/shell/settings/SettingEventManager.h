#pragma once
// The settings page: language, sound effects, music and three friendship notifications. Saving
// stores the choices and runs the start-up sequence again, which is how a new language and the
// new sound settings reach every page.

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class SettingEventManager : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The language list: index 0 Persian, 1 English; its option texts in the current language.
    Q_PROPERTY(int languageIndex READ languageIndex WRITE setLanguageIndex NOTIFY changed)
    Q_PROPERTY(QStringList languageOptions READ languageOptions NOTIFY changed)
    Q_PROPERTY(bool toggleSound MEMBER toggleSound NOTIFY changed)
    Q_PROPERTY(bool toggleMusic MEMBER toggleMusic NOTIFY changed)
    Q_PROPERTY(bool toggleOnlineFriend MEMBER toggleOnlineFriend NOTIFY changed)
    Q_PROPERTY(bool toggleAcceptFreind MEMBER toggleAcceptFreind NOTIFY changed)
    Q_PROPERTY(bool toggleNewFriendRequest MEMBER toggleNewFriendRequest NOTIFY changed)
    Q_PROPERTY(bool resetVisible READ resetVisible NOTIFY changed)
    Q_PROPERTY(bool FA MEMBER FA NOTIFY changed)
    Q_PROPERTY(bool EN MEMBER EN NOTIFY changed)

public:
    explicit SettingEventManager(QObject *parent = nullptr);

    // The page opened (done as soon as QML makes the object, so that the page's first layout
    // already shows the settings; C++ users call it themselves).
    Q_INVOKABLE void start();
    Q_INVOKABLE void save();
    Q_INVOKABLE void backButton();
    // Development builds only: forget every stored preference and start over.
    Q_INVOKABLE void resetApplication();

    int languageIndex() const { return m_languageIndex; }
    void setLanguageIndex(int index);
    QStringList languageOptions() const { return m_options; }
    bool resetVisible() const { return m_resetVisible; }

    bool toggleSound = false;
    bool toggleMusic = false;
    // Scene state: the page does not read these from the stored preferences.
    bool toggleOnlineFriend = true;
    bool toggleAcceptFreind = true;
    bool toggleNewFriendRequest = true;
    bool FA = false;
    bool EN = false;

    void classBegin() override { start(); }
    void componentComplete() override { }

signals:
    void changed();

private:
    void onFrame();
    static void restart();

    int m_languageIndex = 0;
    QStringList m_options;
    bool m_resetVisible = false;
};

} // namespace lumeno
