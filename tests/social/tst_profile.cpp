// The own profile: the completion checks in their order, the age and phone entries, the
// completed view's placeholders, saving one value with its reply handling, completing a guest
// account (age and sex included), and the avatar chooser with its upload.

#include "SocialTestSupport.h"

#include "protocol/records/Asset.h"
#include "shell/dialogs/DialogSubmitInfo.h"
#include "shell/dialogs/Dialogs.h"
#include "shell/dialogs/WaitingDialog.h"
#include "social/profile/ProfileEventManager.h"
#include "startup/AccountManager.h"
#include "startup/Config.h"
#include "protocol/Service.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

using namespace lumeno;
using namespace lumeno::test;
using L = LocalizationManager;
using S = SharedResources;

namespace {

// Resolves the text at the moment of the call. completionFailures_data() and savingValues_data()
// therefore store finished texts in their rows, while completionChecks_data() stores bare keys and
// its test resolves them when comparing.
QString txt(const QString &key)
{
    return L::GetLocalizedValue(key);
}

// Types `text` into the input window that the last edit opened and saves it.
void enter(const QString &text)
{
    // A failed QVERIFY returns from this helper alone, so the calling test function runs on to its
    // own checks.
    QVERIFY(Dialogs::dialogSubmitInfo->IsShowing());
    Dialogs::dialogSubmitInfo->setFieldText(text);
    Dialogs::dialogSubmitInfo->pressSave();
    // The callers look at toasts, page texts and the server log right after enter(), so the frame
    // that delivers the result of the save has to run here.
    SocialFixture::frames(1);
}

// Type, name and format also make up the name under which the picture is requested: Avatar, cat
// and png become "Avatar-cat.png", the key avatarChooser() uses in server.assets.
Asset asset(const QString &type, const QString &name, const QString &format)
{
    Asset a;
    a.type = type;
    a.name = name;
    a.format = format;
    return a;
}

// Encodes a real 4 by 4 picture in memory, so that whoever receives the bytes can decode them.
QByteArray png()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, because a buffer has no file suffix from which QImage could
    // derive it.
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Each test puts the account into a guest or member state first and builds its ProfileEventManager
// afterwards. It then drives the page through the input windows, and checks three sides: what the
// page shows, what AccountManager holds, and what the scripted server logged. The server object is
// shared by all tests and is reset in init().
class TestProfile : public QObject
{
    Q_OBJECT

    ScriptedPlayers server;

    // A guest is an account in instant login mode. The page answers this mode with the completion
    // form and a visible save button.
    void guest()
    {
        AccountManager::SetInstantLoginMode(true);
        AccountManager::SetGamerTag(QStringLiteral("guest_1"));
    }
    // Empty strings and a phone number of 0 mean "not entered yet", for which the page shows its
    // hints. The number is 64 bits wide because a value such as 9121234567 doesn't fit into 32.
    void member(const QString &bio, const QString &email, qint64 phone)
    {
        AccountManager::SetInstantLoginMode(false);
        AccountManager::SetBio(bio);
        AccountManager::SetEmail(email);
        AccountManager::SetPhoneNumber(phone);
    }

private slots:
    // The service gets the address of the member once. It stays right for the whole run because
    // init() assigns a new value to the same object.
    void initTestCase()
    {
        SocialFixture::setUpOnce();
        Service<PlayerRequests>::install(&server);
    }
    // Takes the pointer out before this object, and the server inside it, is destroyed.
    void cleanupTestCase() { Service<PlayerRequests>::install(nullptr); }
    // Runs before every data row, not just once per test function, so a row can't see the log, the
    // replies or the windows of the row before it.
    void init()
    {
        L::LoadLocalizedText(QStringLiteral("EN"));
        DialogKit::install();
        // A window left open by an earlier test would satisfy the IsShowing() check in enter()
        // although the current edit opened nothing.
        DialogKit::hideAllForTests();
        // Empties the log and drops scripted replies and pictures, so counts of log entries start
        // from zero in each test.
        server = ScriptedPlayers {};
        // Saving and completing succeed unless a test scripts another answer. The customizations
        // and upload replies are not set here; avatarChooser() sets them itself.
        server.saveReply = reply(Codes::RESPONSE_OK);
        server.completeReply = reply(Codes::RESPONSE_OK);
        AccountManager::SetUserId(10);
        // The picture is a file and outlasts the page that stored it. Left in place, it would make
        // the avatar visible before anything was uploaded.
        QFile::remove(Profile::OwnPicturePath());
    }

    // The last column holds the key of the expected message; an empty key means that the entries
    // pass and the completion is sent. The rows sit on both sides of each limit: three and four
    // letters for the tag, five and six characters for the password.
    void completionChecks_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("failed");
        QTest::newRow("tag of three letters") << "abc"
                                              << "abc123"
                                              << "abc123"
                                              << "EnteredGamertagIsTooShort";
        QTest::newRow("tag of four letters") << "abcd"
                                             << "abc123"
                                             << "abc123"
                                             << "";
        // Five characters are long enough, so the blank alone causes the refusal.
        QTest::newRow("tag with a blank") << "ab cd"
                                          << "abc123"
                                          << "abc123"
                                          << "WriteYourGamertagInEnglishLetters";
        // Six letters pass the length check, which leaves the alphabet as the reason for the
        // refusal.
        QTest::newRow("tag in Persian") << "بازیکن"
                                        << "abc123"
                                        << "abc123"
                                        << "WriteYourGamertagInEnglishLetters";
        QTest::newRow("dot, hyphen and underscore") << "a.b-c_d"
                                                    << "abc123"
                                                    << "abc123"
                                                    << "";
        // Both passwords are also too short with three characters. Getting the message about the
        // difference proves that the comparison runs before the length check.
        QTest::newRow("differing confirmation comes first") << "abcd"
                                                            << "ab1"
                                                            << "ab2"
                                                            << "PasswordsDontMatch";
        // Contains letters and digits and matches its confirmation, so nothing but the length can
        // fail.
        QTest::newRow("five characters") << "abcd"
                                         << "abc12"
                                         << "abc12"
                                         << "EnteredPasswordIsTooShort";
        // Six characters satisfy the length, so this row and the next reach the last check, each
        // lacking one of the two required kinds.
        QTest::newRow("six letters") << "abcd"
                                     << "abcdef"
                                     << "abcdef"
                                     << "PasswordMustContainDigitAndLetter";
        QTest::newRow("six digits") << "abcd"
                                    << "123456"
                                    << "123456"
                                    << "PasswordMustContainDigitAndLetter";
    }
    // Types the three entries through their windows and submits. No age or gender is entered, so
    // the passing rows also show that the completion goes out without them.
    void completionChecks()
    {
        QFETCH(QString, tag);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, failed);
        guest();
        ProfileEventManager page;
        QVERIFY(page.completionForm() && page.saveVisible());
        page.setGamerTag();
        enter(tag);
        page.enterPassword();
        enter(password);
        page.confirmEnteredPassword();
        enter(confirmation);
        QCOMPARE(page.passwordText().size(), password.size()); // hidden characters
        page.submitAccountInfo();
        SocialFixture::frames(1);
        // filter() keeps the entries that contain the word, so other requests in the log don't
        // disturb the count.
        const QStringList sent = server.log.filter(QStringLiteral("complete"));
        if (failed.isEmpty()) {
            QCOMPARE(sent.size(), 1);
        } else {
            // A refused entry must be stopped on the page: no request goes out, and the toast
            // names the first check that failed.
            QVERIFY(sent.isEmpty());
            QCOMPARE(SocialFixture::toastText(), txt(failed));
        }
    }

    // An empty second column means that the entry is refused. Both ends of the range count as
    // valid: 1 and 100 pass, 0 and 101 don't.
    void ages_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << "0"
                           << "";
        QTest::newRow("1") << "1"
                           << "1";
        QTest::newRow("100") << "100"
                             << "100";
        QTest::newRow("101") << "101"
                             << "";
        // The entry is refused as a whole; the leading 2 is not taken as an age.
        QTest::newRow("letters") << "2a"
                                 << "";
        // Digits of the other script are accepted, and the page shows the number in Latin digits.
        QTest::newRow("Persian digits") << QStringLiteral("۲۵") << "25";
    }
    void ages()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        guest();
        ProfileEventManager page;
        page.setAge();
        // Read before enter(), while the window that setAge() opened is still up.
        QCOMPARE(Dialogs::dialogSubmitInfo->inputType(), int(Codes::INPUT_TYPE_DECIMAL_NUMBER));
        enter(typed);
        // After a refused entry the age text is empty, which is also the mark the row uses for a
        // refusal.
        QCOMPARE(page.ageText(), shown);
        if (shown.isEmpty())
            QCOMPARE(SocialFixture::toastText(), txt(QStringLiteral("AgeMustBeBetween1And100")));
    }

    // The entered age and gender travel with the completion; the page then shows the full account.
    void completesGuest()
    {
        guest();
        ProfileEventManager page;
        page.setGamerTag();
        enter(QStringLiteral("New_Name"));
        page.enterPassword();
        enter(QStringLiteral("secret12"));
        page.confirmEnteredPassword();
        enter(QStringLiteral("secret12"));
        page.setAge();
        enter(QStringLiteral("30"));
        page.toggleGender(ProfileEventManager::SEX_FEMALE);
        page.toggleGender(ProfileEventManager::SEX_FEMALE); // only the other toggle responds
        QCOMPARE(page.gender(), int(ProfileEventManager::SEX_FEMALE));
        // Taken right before submitting, so that refreshes caused by building the page or typing
        // the entries stay out of the difference.
        const int refreshesBefore = server.refreshes;
        page.submitAccountInfo();
        SocialFixture::frames(1);
        // The log entry lists tag, password, age and sex in this order: 30 is the typed age and 2
        // the value of SEX_FEMALE, which GetSex() returns below.
        QCOMPARE(server.log.filter(QStringLiteral("complete")),
            QStringList { QStringLiteral("complete New_Name secret12 30 2") });
        QVERIFY(!S::waitingDialog->IsShowing());
        // The same page object has to switch over; nobody builds a new one after the completion.
        QVERIFY(!page.completionForm());
        QVERIFY(!page.saveVisible());
        QVERIFY(!AccountManager::GetInstantLoginMode());
        QCOMPARE(AccountManager::GetGamerTag(), QStringLiteral("New_Name"));
        QCOMPARE(AccountManager::GetSex(), 2);
        QCOMPARE(AccountManager::GetAge(), 30);
        QCOMPARE(page.header()->gamerTag(), QStringLiteral("New_Name"));
        QCOMPARE(SocialFixture::toastText(), txt(QStringLiteral("ChangesWereSavedSuccessfully")));
        QCOMPARE(server.refreshes - refreshesBefore, 2); // before going on, and again after
    }

    // An empty optional means that no answer arrives at all, a reply with RESPONSE_NOK that the
    // server refused. The refusal's own message reaches the toast unchanged.
    void completionFailures_data()
    {
        QTest::addColumn<std::optional<DataClass>>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no reply") << std::optional<DataClass>()
                                  << txt(QStringLiteral("NoConnectionPleaseTryAgain"));
        QTest::newRow("taken") << std::optional(reply(Codes::RESPONSE_NOK, QStringLiteral("Taken")))
                               << "Taken";
    }
    // The entries would pass all the checks of completionChecks(), so the scripted answer is the
    // sole reason for the failure.
    void completionFailures()
    {
        QFETCH(std::optional<DataClass>, answer);
        guest();
        server.completeReply = answer;
        ProfileEventManager page;
        page.setGamerTag();
        enter(QStringLiteral("New_Name"));
        page.enterPassword();
        enter(QStringLiteral("secret12"));
        page.confirmEnteredPassword();
        enter(QStringLiteral("secret12"));
        page.submitAccountInfo();
        SocialFixture::frames(1);
        // QTEST fetches the column by its name and compares with it, so "toast" needs no QFETCH.
        QTEST(SocialFixture::toastText(), "toast");
        // After either failure the form and the guest mode remain and the waiting window is gone,
        // which lets the player submit again.
        QVERIFY(page.completionForm());
        QVERIFY(AccountManager::GetInstantLoginMode());
        QVERIFY(!S::waitingDialog->IsShowing());
    }

    // Goes through both states of each text, the hint for a missing value and the value itself. A
    // second page is built after the account has changed, so the test doesn't depend on an open
    // page noticing the change.
    void placeholders()
    {
        member(QString(), QString(), 0);
        ProfileEventManager page;
        QVERIFY(!page.completionForm() && !page.saveVisible());
        QCOMPARE(page.bioText(), txt(QStringLiteral("WriteSomethingAboutYourself")));
        QCOMPARE(page.emailText(), txt(QStringLiteral("EnterYourEmail")));
        QCOMPARE(page.phoneText(), txt(QStringLiteral("EnterYourPhoneNumber")));
        member(QStringLiteral("Hi"), QStringLiteral("me@example.org"), 9121234567);
        ProfileEventManager filled;
        QCOMPARE(filled.bioText(), QStringLiteral("Hi"));
        QCOMPARE(filled.emailText(), QStringLiteral("me@example.org"));
        QCOMPARE(filled.phoneText(), QStringLiteral("9121234567"));
    }

    // An empty second column means that nothing may be sent. The number travels without its
    // leading zero, so 09121234567 is logged as 9121234567.
    void phoneEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("digits") << "09121234567"
                                << "phone 9121234567";
        QTest::newRow("with letters") << "0912abc"
                                      << "";
        // Twenty nines are about 10 to the power of 20, beyond the roughly 9.2 times 10 to the
        // power of 18 that a signed 64-bit number can hold. Digits alone are therefore not enough
        // to pass.
        QTest::newRow("too long for 64 bits") << "99999999999999999999"
                                              << "";
    }
    void phoneEntry()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        member(QString(), QString(), 0);
        ProfileEventManager page;
        page.setPhoneNumber();
        enter(typed);
        if (sent.isEmpty()) {
            QVERIFY(server.log.filter(QStringLiteral("phone")).isEmpty());
            QCOMPARE(SocialFixture::toastText(), txt(QStringLiteral("TheNumberYouhaveEnteredIsInvalid")));
            // The refused text must not stay on the page; the hint is shown as before.
            QCOMPARE(page.phoneText(), txt(QStringLiteral("EnterYourPhoneNumber")));
        } else {
            QCOMPARE(server.log.filter(QStringLiteral("phone")), QStringList { sent });
            // The page keeps the text as it was typed, with the zero that the sent number has
            // lost.
            QCOMPARE(page.phoneText(), typed);
        }
    }

    // Saving the e-mail: shown before it is sent, kept when saving fails; the bio keeps its old
    // text on a failure.
    void savingValues_data()
    {
        // The "saved" column decides which value the account and the bio text must show
        // afterwards. "toast" is what the player reads: the server's message if there is one,
        // otherwise a general text.
        QTest::addColumn<std::optional<DataClass>>("answer");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << std::optional(reply(Codes::RESPONSE_OK))
                               << txt(QStringLiteral("ChangesWereSavedSuccessfully")) << true;
        QTest::newRow("no reply") << std::optional<DataClass>()
                                  << txt(QStringLiteral("NoConnectionPleaseTryAgain")) << false;
        QTest::newRow("refused without message") << std::optional(reply(Codes::RESPONSE_NOK))
                                                 << txt(QStringLiteral("SomethingWrongHappened")) << false;
        QTest::newRow("refused with message")
            << std::optional(reply(Codes::RESPONSE_NOK, QStringLiteral("Too long"))) << "Too long" << false;
    }
    void savingValues()
    {
        QFETCH(std::optional<DataClass>, answer);
        QFETCH(bool, saved);
        // Old values that differ from the new ones make a kept value distinguishable from a
        // replaced one.
        member(QStringLiteral("old bio"), QStringLiteral("old@example.org"), 0);
        server.saveReply = answer;
        ProfileEventManager page;
        page.setEmail();
        enter(QStringLiteral("new@example.org"));
        QTEST(SocialFixture::toastText(), "toast");
        // Holds for every answer, even a failed one. The account, checked next, takes the new
        // address only when the server has accepted it.
        QCOMPARE(page.emailText(), QStringLiteral("new@example.org"));
        QCOMPARE(AccountManager::GetEmail(),
            saved ? QStringLiteral("new@example.org") : QStringLiteral("old@example.org"));
        page.setBio();
        enter(QStringLiteral("سلام"));
        // The bio is sent in all rows, also after the e-mail failed. The scripted answer stays in
        // place, so it decides the second save as well.
        QCOMPARE(server.log.filter(QStringLiteral("bio")), QStringList { QStringLiteral("bio سلام") });
        QCOMPARE(page.bioText(), saved ? QStringLiteral("سلام") : QStringLiteral("old bio"));
    }

    // The avatar list is loaded once per header start; "svg" and other types get no cell.
    void avatarChooser()
    {
        member(QString(), QString(), 0);
        const QByteArray picture = png();
        DataClass customizations = reply(Codes::RESPONSE_OK);
        // Two of the five assets earn a cell. "vector" drops out for its format, "gold" for its
        // type, and the second "cat" because it repeats the first.
        customizations.assets
            = QList<Asset> { asset(QStringLiteral("Avatar"), QStringLiteral("cat"), QStringLiteral("png")),
                  asset(QStringLiteral("Avatar"), QStringLiteral("vector"), QStringLiteral("svg")),
                  asset(QStringLiteral("Badge"), QStringLiteral("gold"), QStringLiteral("png")),
                  asset(QStringLiteral("Avatar"), QStringLiteral("cat"), QStringLiteral("png")),
                  asset(QStringLiteral("Avatar"), QStringLiteral("dog"), QStringLiteral("jpg")) };
        server.assets[QStringLiteral("Avatar-cat.png")] = picture;
        server.assets[QStringLiteral("Avatar-dog.jpg")] = picture;
        ProfileEventManager page;
        Profile::OpenAvatarsDialogs *dialog = page.header()->dialog();

        // No reply: the list stays marked and is asked for at the next opening.
        page.header()->openAvatarsDialog();
        SocialFixture::frames(1);
        // Without an answer the window stays open in its loading state instead of showing an empty
        // list.
        QVERIFY(dialog->IsShowing() && dialog->loading());
        dialog->pressClose();
        server.customizationsReply = customizations;
        page.header()->openAvatarsDialog();
        SocialFixture::frames(1);
        // One request went unanswered and one was answered; the failed attempt didn't count as
        // loaded.
        QCOMPARE(server.log.filter(QStringLiteral("customizations")).size(), 2);
        QVERIFY(!dialog->loading());
        QCOMPARE(dialog->cellCount(), 2);
        // The picture of the repeated "cat" is fetched once. The extra parentheses keep the commas
        // of the list from splitting the macro's arguments.
        QCOMPARE(server.log.filter(QStringLiteral("asset")),
            (QStringList { QStringLiteral("asset Avatar-cat.png"), QStringLiteral("asset Avatar-dog.jpg") }));
        // The cells keep the order of the server's list, so index 0 is "cat" and index 1 is "dog"
        // in the taps below.
        QCOMPARE(dialog->cells()->index(0, 0).data(Profile::OpenAvatarsDialogs::NameRole).toString(),
            QStringLiteral("cat"));
        dialog->pressClose();
        page.header()->openAvatarsDialog();
        SocialFixture::frames(1);
        // The third opening reuses the loaded list: the requests stay at 2, and the cells are not
        // added a second time.
        QCOMPARE(server.log.filter(QStringLiteral("customizations")).size(), 2);
        QCOMPARE(dialog->cellCount(), 2);

        // A tap uploads the picture; on success it is cached and shown.
        server.uploadReply = reply(Codes::RESPONSE_NOK);
        // The refused upload comes first, while no own picture exists. The window closes on the
        // tap anyway, but no file is written and the header shows no avatar.
        dialog->pressCell(1);
        SocialFixture::frames(1);
        QVERIFY(!dialog->IsShowing());
        QVERIFY(!QFile::exists(Profile::OwnPicturePath()));
        QVERIFY(!page.header()->avatarVisible());
        // The tap closed the window, so it has to be opened again before the next one.
        page.header()->openAvatarsDialog();
        server.uploadReply = reply(Codes::RESPONSE_OK);
        dialog->pressCell(0);
        SocialFixture::frames(1);
        // Counts the refused and the accepted upload together.
        QCOMPARE(server.log.filter(QStringLiteral("upload")).size(), 2);
        QVERIFY(QFile::exists(Profile::OwnPicturePath()));
        QVERIFY(page.header()->avatarVisible());

        // A new header start loads the list again.
        ProfileEventManager again;
        // The log was not reset in between, so the load by the new header raises the total from 2
        // to 3.
        again.header()->openAvatarsDialog();
        SocialFixture::frames(1);
        QCOMPARE(server.log.filter(QStringLiteral("customizations")).size(), 3);
        QVERIFY(again.header()->avatarVisible()); // the cached own picture
    }

    // The save button belongs to the guest's own profile tab: it disappears on the premium tab and
    // returns with the first one. The two shortcuts are checked by the page they leave in the
    // shared CURRENT_PAGE.
    void shortcutsAndTabs()
    {
        guest();
        ProfileEventManager page;
        page.selectTab(ProfileEventManager::TAB_PREMIUM);
        QVERIFY(!page.saveVisible());
        page.selectTab(ProfileEventManager::TAB_MY_PROFILE);
        QVERIFY(page.saveVisible());
        page.designYourCard();
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_STORE);
        page.TryYourLuck();
        QCOMPARE(S::CURRENT_PAGE, Config::PAGE_LOTTERIES);
    }
};

// Q_OBJECT is used in a source file, so moc's output is included below, where the class is already
// complete.
QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
