#pragma once
// The main menu's link panel: leaderboard, settings, about, support and news. The main menu
// binds the buttons to its own operations (Bind); until it does, each button closes the panel
// and does the obvious thing.

#include "shell/dialogs/BaseDialog.h"
#include "shell/dialogs/Dialogs.h"

#include <QHash>
#include <QString>
#include <QVariantList>

namespace lumeno {

class Dialogs::DialogMainMenu : public BaseDialog
{
    Q_OBJECT
    // One entry per button: {name: object name, label: localized text}.
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY textsChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)

public:
    explicit DialogMainMenu(QObject *parent = nullptr);

    static inline const QString BUTTON_LEADERBOARD = QStringLiteral("Button Leaderboard");
    static inline const QString BUTTON_SETTING = QStringLiteral("Button Setting");
    static inline const QString BUTTON_ABOUT_US = QStringLiteral("Button AboutUs");
    static inline const QString BUTTON_SUPPORT_EMAIL = QStringLiteral("Button SupportEmail");
    static inline const QString BUTTON_SUPPORT_TELEGRAM = QStringLiteral("Button SupportTelegram");
    static inline const QString BUTTON_NEWS = QStringLiteral("Button News");

    void Show();
    void Dismiss() { Hide(); }
    // Replaces the handler of a button.
    void Bind(const QString &button, Action action);

    Q_INVOKABLE void pressButton(const QString &button);
    Q_INVOKABLE void pressClose();

    QVariantList buttons() const { return m_buttons; }
    QString title() const { return m_title; }

private:
    QVariantList m_buttons;
    QString m_title;
    QHash<QString, Action> m_handlers;
};

} // namespace lumeno
