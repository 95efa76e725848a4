#pragma once
// The about page: the credits text and the maker's photo, messaging and web pages.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class AboutUsEventManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString textAboutUs READ textAboutUs CONSTANT)
    // "Version 1.0.0" in the interface language, its digits in the language's digits.
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    explicit AboutUsEventManager(QObject *parent = nullptr);

    Q_INVOKABLE void openInstagram();
    Q_INVOKABLE void openTelegram();
    // The web site in the current language: the address followed by "en" or "fa".
    Q_INVOKABLE void openWebsite();
    Q_INVOKABLE void backButton();

    QString textAboutUs() const { return m_text; }
    QString versionText() const { return m_version; }

private:
    QString m_text;
    QString m_version;
};

} // namespace lumeno
