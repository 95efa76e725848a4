#pragma once
// The own profile page ("profile"). A guest (instant-login mode) sees the completion form:
// gamer tag, password and its confirmation, age and gender, saved together to turn the guest
// account into a full one. A full account sees its bio, e-mail and phone number, each saved on
// its own through the one-field input window, and changes its password through the password
// dialog. Two tabs, a store and a lotteries shortcut, and the header with the avatar chooser.

#include "social/profile/Profile.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace lumeno {

class ProfileEventManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Profile *header READ header CONSTANT)
    Q_PROPERTY(bool completionForm READ completionForm NOTIFY formChanged)
    // "Tab My Profile" or "Tab Premium".
    Q_PROPERTY(QString selectedTab READ selectedTab NOTIFY formChanged)
    Q_PROPERTY(bool saveVisible READ saveVisible NOTIFY formChanged)
    Q_PROPERTY(QString gamerTagText READ gamerTagText NOTIFY fieldsChanged)
    Q_PROPERTY(QString passwordText READ passwordText NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmationText READ confirmationText NOTIFY fieldsChanged)
    Q_PROPERTY(QString ageText READ ageText NOTIFY fieldsChanged)
    // 0 none chosen, 1 male, 2 female (the account's sex).
    Q_PROPERTY(int gender READ gender NOTIFY fieldsChanged)
    Q_PROPERTY(QString bioText READ bioText NOTIFY fieldsChanged)
    Q_PROPERTY(QString emailText READ emailText NOTIFY fieldsChanged)
    Q_PROPERTY(QString phoneText READ phoneText NOTIFY fieldsChanged)

public:
    static constexpr int SEX_NONE = 0;
    static constexpr int SEX_MALE = 1;
    static constexpr int SEX_FEMALE = 2;
    static constexpr int kMinimumGamerTag = 4;
    static constexpr int kMinimumPassword = 6;
    static constexpr double kToastSeconds = 3.0;
    static inline const QString TAB_MY_PROFILE = QStringLiteral("Tab My Profile");
    static inline const QString TAB_PREMIUM = QStringLiteral("Tab Premium");

    explicit ProfileEventManager(QObject *parent = nullptr);

    // The localization key of the first completion check that fails, in their order, or an
    // empty text when all pass.
    static QString FirstFailedCheck(
        const QString &gamerTag, const QString &password, const QString &confirmation);
    // The age text as a whole number from 1 to 100, or 0.
    static int ParseAge(const QString &text);

    Q_INVOKABLE void selectTab(const QString &tab);
    Q_INVOKABLE void setGamerTag();
    Q_INVOKABLE void enterPassword();
    Q_INVOKABLE void confirmEnteredPassword();
    Q_INVOKABLE void setAge();
    Q_INVOKABLE void setBio();
    Q_INVOKABLE void setEmail();
    Q_INVOKABLE void setPhoneNumber();
    Q_INVOKABLE void submitAccountInfo();
    Q_INVOKABLE void setPassword();
    Q_INVOKABLE void designYourCard();
    Q_INVOKABLE void TryYourLuck();
    // A gender toggle turned on; the other one turns off.
    Q_INVOKABLE void toggleGender(int sex);

    // What the input window's save hands over, for each field.
    void enteredGamerTag(const QString &text);
    void enteredPassword(const QString &text);
    void enteredConfirmation(const QString &text);
    void enteredAge(const QString &text);
    QCoro::Task<> enteredBio(QString text);
    QCoro::Task<> enteredEmail(QString text);
    QCoro::Task<> enteredPhoneNumber(QString text);
    QCoro::Task<> completeAccount();

    Profile *header() { return &m_header; }
    bool completionForm() const { return m_completionForm; }
    QString selectedTab() const { return m_tab; }
    bool saveVisible() const { return m_completionForm && m_tab == TAB_MY_PROFILE; }
    QString gamerTagText() const { return m_gamerTag; }
    QString passwordText() const { return QString(m_password.size(), QChar(0x2022)); }
    QString confirmationText() const { return QString(m_confirmation.size(), QChar(0x2022)); }
    QString ageText() const { return m_ageText; }
    int gender() const { return m_sex; }
    QString bioText() const { return m_bioText; }
    QString emailText() const { return m_emailText; }
    QString phoneText() const { return m_phoneText; }

signals:
    void formChanged();
    void fieldsChanged();

private:
    enum class Field { Bio, Email, Phone };
    void fillCompletedView();
    QCoro::Task<> saveValue(Field field, QString text, qint64 phone);

    Profile m_header;
    bool m_completionForm = false;
    QString m_tab = TAB_MY_PROFILE;
    QString m_gamerTag;
    QString m_password;
    QString m_confirmation;
    QString m_ageText;
    int m_sex = SEX_NONE;
    QString m_bioText;
    QString m_emailText;
    QString m_phoneText;
};

} // namespace lumeno
