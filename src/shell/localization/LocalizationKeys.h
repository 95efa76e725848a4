/*
 * Gives the interface texts compile-time keys, so a mistyped constant stops the build instead of
 * asking for a row that does not exist. Code passes a constant to a text lookup when it needs the
 * words, as the quit dialog's Show does for its title and both buttons. The constants hold key
 * names, not translated text, and do not change at run time. All repeats them in the same order
 * for code that walks the table. A key left out of All, or put in another place there, still
 * compiles, so both lists need the same edit.
 */
#pragma once
// The text keys of the interface table, one constant each, in table order. A constant's name is
// its key, except for YourEmail, YourPhoneNumber, HintQW, UnBlockUser, EULA, noFriends, Second
// and Minute, the names under which the pages know those keys.

#include <QLatin1String>

#include <array>

namespace lumeno {

// Only a scope for names: it has no instance data, and it keeps short words such as Yes, Free and
// Update out of the lumeno namespace. Static constexpr members are implicitly inline, so the
// header can be included in many sources without a separate definition.
struct LocalizationKeys
{
    // A QLatin1String is a pointer and a length, here 9, over a literal that lives as long as the
    // program, so copies are cheap and do not dangle. Its constructor from a literal is explicit,
    // so the braces are needed; an equals sign with a bare string would not compile. This key is
    // All[0], and with ten digit entries ahead of it in the table its row is 10, counting from
    // zero.
    static constexpr QLatin1String YOUR_TURN { "YOUR_TURN" };
    static constexpr QLatin1String NoVideoAdsAvailable { "NoVideoAdsAvailable" };
    static constexpr QLatin1String AndYourRank { "AndYourRank" };
    static constexpr QLatin1String Daily { "Daily" };
    static constexpr QLatin1String Weekly { "Weekly" };
    static constexpr QLatin1String MyProfile { "MyProfile" };
    static constexpr QLatin1String Lottery { "Lottery" };
    static constexpr QLatin1String Premium { "Premium" };
    static constexpr QLatin1String SetPassword { "SetPassword" };
    // The small first letter belongs to the key. QLatin1String compares case-sensitively by
    // default, so "ChangePicture" would be a different key; do not even out the capitals here
    // without changing the table as well.
    static constexpr QLatin1String changePicture { "changePicture" };
    static constexpr QLatin1String Bio { "Bio" };
    // A text key that shares its name with the dialog class Dialogs::GoToStore. The two live in
    // different scopes and do not clash, but a search for the name finds both.
    static constexpr QLatin1String GoToStore { "GoToStore" };
    static constexpr QLatin1String Email { "Email" };
    static constexpr QLatin1String PhoneNumber { "PhoneNumber" };
    static constexpr QLatin1String WriteSomethingAboutYourself { "WriteSomethingAboutYourself" };
    // The constant and its key differ: YourEmail asks for the row "EnterYourEmail", while Email
    // above is a separate row. To find the text, search the table for the quoted string, not for
    // the constant's name.
    static constexpr QLatin1String YourEmail { "EnterYourEmail" };
    static constexpr QLatin1String YourPhoneNumber { "EnterYourPhoneNumber" };
    static constexpr QLatin1String DesignYourOwnCard { "DesignYourOwnCard" };
    static constexpr QLatin1String Winners { "Winners" };
    static constexpr QLatin1String Prizes { "Prizes" };
    static constexpr QLatin1String NoConnectionPleaseTryAgain { "NoConnectionPleaseTryAgain" };
    static constexpr QLatin1String ReturnToMatch { "ReturnToMatch" };
    static constexpr QLatin1String ReturnToMatchNoConnection { "ReturnToMatchNoConnection" };
    static constexpr QLatin1String EnteredPasswordIsTooShort { "EnteredPasswordIsTooShort" };
    static constexpr QLatin1String PasswordsDontMatch { "PasswordsDontMatch" };
    static constexpr QLatin1String PasswordMustContainDigitAndLetter { "PasswordMustContainDigitAndLetter" };
    static constexpr QLatin1String FriendsList { "FriendsList" };
    static constexpr QLatin1String Participant { "Participant" };
    static constexpr QLatin1String Tickets { "Tickets" };
    static constexpr QLatin1String YouHaveNotEnoughCoin { "YouHaveNotEnoughCoin" };
    // Here the name and the key differ in letter case alone. The lookup gets "eula", so a row
    // called "EULA" would not be equal to it.
    static constexpr QLatin1String EULA { "eula" };
    static constexpr QLatin1String RULES { "RULES" };
    static constexpr QLatin1String LETS_PLAY { "LETS_PLAY" };
    static constexpr QLatin1String QuestionDesigner { "QuestionDesigner" };
    static constexpr QLatin1String Free { "Free" };
    static constexpr QLatin1String Coin { "Coin" };
    // Shares its first four letters with Coin but is a key of its own. Keys compare as whole
    // strings, 4 characters against 20, so one cannot stand in for the other.
    static constexpr QLatin1String CoinWithoutFaCanvert { "CoinWithoutFaCanvert" };
    // Cup and Cups are two independent keys. Nothing here picks one by a count, so the caller has
    // to choose.
    static constexpr QLatin1String Cup { "Cup" };
    static constexpr QLatin1String Cups { "Cups" };
    static constexpr QLatin1String Update { "Update" };
    static constexpr QLatin1String AllTicketsTillNow { "AllTicketsTillNow" };
    static constexpr QLatin1String ParticipantsTillNow { "ParticipantsTillNow" };
    static constexpr QLatin1String WinToGetTickets { "WinToGetTickets" };
    static constexpr QLatin1String DaysLeft { "DaysLeft" };
    // The twelve months of the Solar Hijri calendar start here, in calendar order and without a
    // gap. Farvardin is All[44] and Esfand is All[55], so month m, counted from 1, is All[43 + m].
    // A key inserted anywhere above shifts that offset, and one inserted between the months breaks
    // the run.
    static constexpr QLatin1String Farvardin { "Farvardin" };
    static constexpr QLatin1String Ordibehesht { "Ordibehesht" };
    static constexpr QLatin1String Khordad { "Khordad" };
    static constexpr QLatin1String Tir { "Tir" };
    static constexpr QLatin1String Mordad { "Mordad" };
    static constexpr QLatin1String Shahrivar { "Shahrivar" };
    static constexpr QLatin1String Mehr { "Mehr" };
    static constexpr QLatin1String Aban { "Aban" };
    static constexpr QLatin1String Azar { "Azar" };
    static constexpr QLatin1String Dey { "Dey" };
    static constexpr QLatin1String Bahman { "Bahman" };
    static constexpr QLatin1String Esfand { "Esfand" };
    // A complete key, not a stem: YouWonCoin, YouWonScore and YouWonTicket are written out in full
    // below and are not built from this one. Renaming it leaves those three untouched.
    static constexpr QLatin1String YouWon { "YouWon" };
    static constexpr QLatin1String TryHarderNextTime { "TryHarderNextTime" };
    static constexpr QLatin1String YouWonCoin { "YouWonCoin" };
    static constexpr QLatin1String YouWonScore { "YouWonScore" };
    static constexpr QLatin1String YouWonTicket { "YouWonTicket" };
    static constexpr QLatin1String TryToWinNextTime { "TryToWinNextTime" };
    static constexpr QLatin1String LeaderBoard { "LeaderBoard" };
    static constexpr QLatin1String BattleBrains { "BattleBrains" };
    static constexpr QLatin1String DotsAndBoxes { "DotsAndBoxes" };
    static constexpr QLatin1String TapFast { "TapFast" };
    static constexpr QLatin1String GhanGhan { "GhanGhan" };
    static constexpr QLatin1String Palette { "Palette" };
    static constexpr QLatin1String Mensch { "Mensch" };
    static constexpr QLatin1String Connect4 { "Connect4" };
    static constexpr QLatin1String WordEater { "WordEater" };
    static constexpr QLatin1String QuizWars { "QuizWars" };
    // The 20 is only part of the key's spelling; no limit is defined or checked here. If the limit
    // changes, the wording in the table can change while the key stays as it is. The line break
    // inside the braces has no effect on the string.
    static constexpr QLatin1String TheMessageCantBeMoreThan20Characters {
        "TheMessageCantBeMoreThan20Characters"
    };
    static constexpr QLatin1String ItsNotYourTurn { "ItsNotYourTurn" };
    // This key and the next two make up the quit dialog: DialogQuitGame::Show uses this one as the
    // title, OkIWantToLeave as the confirm label and ContinueTheGame as the cancel label. The
    // cancel label comes before the confirm label here, so the keys must be taken by name and not
    // by position.
    static constexpr QLatin1String YouWillLoseIfYouLeave { "YouWillLoseIfYouLeave" };
    static constexpr QLatin1String ContinueTheGame { "ContinueTheGame" };
    static constexpr QLatin1String OkIWantToLeave { "OkIWantToLeave" };
    static constexpr QLatin1String hintHeaderCoin { "hintHeaderCoin" };
    static constexpr QLatin1String hintHeaderScore { "hintHeaderScore" };
    static constexpr QLatin1String hintHeaderTicket { "hintHeaderTicket" };
    static constexpr QLatin1String Score { "Score" };
    static constexpr QLatin1String Level { "Level" };
    static constexpr QLatin1String SentFriendRequest { "SentFriendRequest" };
    static constexpr QLatin1String FriendRequestReceived { "FriendRequestReceived" };
    static constexpr QLatin1String FriendsRelation { "FriendsRelation" };
    static constexpr QLatin1String YouBlockedThisPerson { "YouBlockedThisPerson" };
    static constexpr QLatin1String YouAreBlocked { "YouAreBlocked" };
    static constexpr QLatin1String ConfirmRemoveFriend { "ConfirmRemoveFriend" };
    static constexpr QLatin1String ConfirmBlockFriend { "ConfirmBlockFriend" };
    static constexpr QLatin1String SomethingWrongHappened { "SomethingWrongHappened" };
    static constexpr QLatin1String changePasswordSuccefully { "changePasswordSuccefully" };
    static constexpr QLatin1String NO_CONNECTION_STILL_TRYING { "NO_CONNECTION_STILL_TRYING" };
    static constexpr QLatin1String ChangesWereSavedSuccessfully { "ChangesWereSavedSuccessfully" };
    static constexpr QLatin1String AreYouSure { "AreYouSure" };
    // Yes and No are the default answers of YesOrNoDialog. Its three-argument Show looks both up
    // on each call and passes them to the longer Show; a caller that uses the longer one directly
    // supplies its own labels and does not touch these rows.
    static constexpr QLatin1String Yes { "Yes" };
    static constexpr QLatin1String No { "No" };
    static constexpr QLatin1String UserWasKicked { "UserWasKicked" };
    static constexpr QLatin1String UserWasTurnedToGhost { "UserWasTurnedToGhost" };
    static constexpr QLatin1String WarningSuccessfullySent { "WarningSuccessfullySent" };
    static constexpr QLatin1String EnteredGamertagIsTooShort { "EnteredGamertagIsTooShort" };
    static constexpr QLatin1String WriteYourGamertagInEnglishLetters { "WriteYourGamertagInEnglishLetters" };
    static constexpr QLatin1String YouHaventEnteredTheSex { "YouHaventEnteredTheSex" };
    static constexpr QLatin1String YouHaventEnteredTheAge { "YouHaventEnteredTheAge" };
    // As with the message length above, the 1 and the 100 are letters of a key and not bounds that
    // code can read. The range check has to carry its own numbers.
    static constexpr QLatin1String AgeMustBeBetween1And100 { "AgeMustBeBetween1And100" };
    static constexpr QLatin1String ComingSoon { "ComingSoon" };
    // UnBlockUser asks for the row "UnBlock". The constant has the longer name, so a row called
    // "UnBlockUser" would not be found through it.
    static constexpr QLatin1String UnBlockUser { "UnBlock" };
    static constexpr QLatin1String AddFriend { "AddFriend" };
    static constexpr QLatin1String RemoveFriend { "RemoveFriend" };
    static constexpr QLatin1String BlockFriend { "BlockFriend" };
    static constexpr QLatin1String Warn { "Warn" };
    static constexpr QLatin1String Kick { "Kick" };
    static constexpr QLatin1String Mute { "Mute" };
    static constexpr QLatin1String TryYourLuck { "TryYourLuck" };
    static constexpr QLatin1String HintC4 { "HintC4" };
    // Only the last letter differs: the constant ends in a capital W, the key in a small one.
    // Copying the constant's name into a table row would give a string that does not match.
    static constexpr QLatin1String HintQW { "HintQw" };
    static constexpr QLatin1String HintDB { "HintDB" };
    static constexpr QLatin1String HintMCH { "HintMCH" };
    static constexpr QLatin1String HintTF { "HintTF" };
    static constexpr QLatin1String HintBW { "HintBW" };
    // Differs from the enclosing namespace lumeno in its capital letter alone, which is enough for
    // C++ to keep them apart.
    static constexpr QLatin1String Lumeno { "Lumeno" };
    static constexpr QLatin1String Store { "Store" };
    static constexpr QLatin1String Profile { "Profile" };
    static constexpr QLatin1String Friends { "Friends" };
    static constexpr QLatin1String Female { "Female" };
    static constexpr QLatin1String Male { "Male" };
    static constexpr QLatin1String EnterYourAge { "EnterYourAge" };
    static constexpr QLatin1String EnterYourGamerTag { "EnterYourGamerTag" };
    static constexpr QLatin1String EnterYourPassword { "EnterYourPassword" };
    static constexpr QLatin1String EnterYourPasswordAgain { "EnterYourPasswordAgain" };
    static constexpr QLatin1String ConfirmPassword { "ConfirmPassword" };
    // DialogSubmitInfo::Show looks this up each time it opens the dialog, so the button takes the
    // text that is current at that moment.
    static constexpr QLatin1String Save { "Save" };
    static constexpr QLatin1String EnterText { "EnterText" };
    static constexpr QLatin1String News { "News" };
    static constexpr QLatin1String SupportTelegram { "SupportTelegram" };
    static constexpr QLatin1String SupportEmail { "SupportEmail" };
    static constexpr QLatin1String AboutUs { "AboutUs" };
    // Here the constant has the small first letter and the key the capital one, "NoFriends".
    static constexpr QLatin1String noFriends { "NoFriends" };
    static constexpr QLatin1String PleaseWait { "PleaseWait" };
    static constexpr QLatin1String Searching { "Searching" };
    static constexpr QLatin1String Sounds { "Sounds" };
    static constexpr QLatin1String Language { "Language" };
    static constexpr QLatin1String Setting { "Setting" };
    static constexpr QLatin1String GeneralSetting { "GeneralSetting" };
    static constexpr QLatin1String Music { "Music" };
    static constexpr QLatin1String GameSound { "GameSound" };
    static constexpr QLatin1String PreparingGame { "PreparingGame" };
    static constexpr QLatin1String waitForOtherPlayers { "waitForOtherPlayers" };
    // Not a variant spelling of AboutUs, which is a separate key above. Both are listed in All and
    // both need their row.
    static constexpr QLatin1String textAboutUs { "textAboutUs" };
    // FA and EN are text keys like the others. Using one looks up a text; it does not select a
    // language.
    static constexpr QLatin1String FA { "FA" };
    static constexpr QLatin1String EN { "EN" };
    static constexpr QLatin1String Players { "Players" };
    static constexpr QLatin1String Loading { "Loading" };
    static constexpr QLatin1String Ok { "Ok" };
    static constexpr QLatin1String LowCoins { "LowCoins" };
    // HintTapFast and HintTF are two different keys, at All[154] and All[117]. Changing the text
    // of one leaves the other as it was.
    static constexpr QLatin1String HintTapFast { "HintTapFast" };
    static constexpr QLatin1String RechargeCoin { "RechargeCoin" };
    // Minute and Second hold keys in small letters, "minute" and "second". Minute comes first in
    // the table, so keep this order here and in All.
    static constexpr QLatin1String Minute { "minute" };
    static constexpr QLatin1String Second { "second" };
    static constexpr QLatin1String TheNumberYouhaveEnteredIsInvalid { "TheNumberYouhaveEnteredIsInvalid" };
    static constexpr QLatin1String NewUser { "NewUser" };
    static constexpr QLatin1String IHaveAnAccount { "IHaveAnAccount" };
    static constexpr QLatin1String Register { "Register" };
    static constexpr QLatin1String Login { "Login" };
    // One unbroken literal, only placed on its own line. It must stay identical to the table's
    // key, however long it is.
    static constexpr QLatin1String WriteYourGamertagAndYourPasswordToLoginToYourAccount {
        "WriteYourGamertagAndYourPasswordToLoginToYourAccount"
    };
    static constexpr QLatin1String Submit { "Submit" };
    static constexpr QLatin1String Start { "Start" };
    static constexpr QLatin1String Quit { "Quit" };
    static constexpr QLatin1String PowerUp { "PowerUp" };
    // Easily confused with PURCHASED_PREMIUM further down, which has one more letter in its first
    // word. Both exist, so picking the wrong one still compiles and shows the wrong text.
    static constexpr QLatin1String PURCHASE_CONFIRM { "PURCHASE_CONFIRM" };
    static constexpr QLatin1String buyCups { "buyCups" };
    static constexpr QLatin1String ClaimPrize { "ClaimPrize" };
    static constexpr QLatin1String ToClaimPrizeContactSupport { "ToClaimPrizeContactSupport" };
    static constexpr QLatin1String DialogChangeThePassword { "DialogChangeThePassword" };
    static constexpr QLatin1String Unsubscribe { "Unsubscribe" };
    static constexpr QLatin1String PURCHASED_PREMIUM { "PURCHASED_PREMIUM" };
    // The settings page's notification switches and the debug builds' reset button.
    static constexpr QLatin1String Notifications { "Notifications" };
    // The three Notify keys are separate constants that share only a prefix; a further switch
    // needs its own constant and its own entry in All.
    static constexpr QLatin1String NotifyFriendOnline { "NotifyFriendOnline" };
    static constexpr QLatin1String NotifyFriendAccepted { "NotifyFriendAccepted" };
    static constexpr QLatin1String NotifyNewFriendRequest { "NotifyNewFriendRequest" };
    static constexpr QLatin1String ResetApplication { "ResetApplication" };
    // The settings group ends above; from here on the keys are general again.
    static constexpr QLatin1String ItsADraw { "ItsADraw" };
    static constexpr QLatin1String Winner { "Winner" };
    static constexpr QLatin1String NoScoresYet { "NoScoresYet" };
    static constexpr QLatin1String AppVersion { "AppVersion" };
    static constexpr QLatin1String LinkInstagram { "LinkInstagram" };
    static constexpr QLatin1String LinkTelegram { "LinkTelegram" };
    static constexpr QLatin1String LinkWebsite { "LinkWebsite" };
    static constexpr QLatin1String PlayAgain { "PlayAgain" };
    // A key in its own right beside PlayAgain, so the two labels can be worded independently.
    static constexpr QLatin1String PlayAgainChosen { "PlayAgainChosen" };
    static constexpr QLatin1String Accept { "Accept" };
    static constexpr QLatin1String Reject { "Reject" };
    static constexpr QLatin1String ChatRoom { "ChatRoom" };
    static constexpr QLatin1String WriteYourMessage { "WriteYourMessage" };
    // The last key, All[193], which makes 194 entries and puts its table row at 203, counting from
    // zero. All takes its length from its initializer, so no number needs changing when a key is
    // added. A new constant must be declared above All, because a static member's initializer sees
    // only names declared before it, and it must be a QLatin1String, because std::array deduces a
    // single element type. A key entered twice in All is not detected and shifts each later index
    // by one.
    static constexpr QLatin1String ChatRoomEmpty { "ChatRoomEmpty" };

    // Every key in table order, after the ten digit entries.
    static constexpr std::array All { YOUR_TURN, NoVideoAdsAvailable, AndYourRank, Daily, Weekly, MyProfile,
        Lottery, Premium, SetPassword, changePicture, Bio, GoToStore, Email, PhoneNumber,
        WriteSomethingAboutYourself, YourEmail, YourPhoneNumber, DesignYourOwnCard, Winners, Prizes,
        NoConnectionPleaseTryAgain, ReturnToMatch, ReturnToMatchNoConnection, EnteredPasswordIsTooShort,
        PasswordsDontMatch, PasswordMustContainDigitAndLetter, FriendsList, Participant, Tickets,
        YouHaveNotEnoughCoin, EULA, RULES, LETS_PLAY, QuestionDesigner, Free, Coin, CoinWithoutFaCanvert, Cup,
        Cups, Update, AllTicketsTillNow, ParticipantsTillNow, WinToGetTickets, DaysLeft, Farvardin,
        Ordibehesht, Khordad, Tir, Mordad, Shahrivar, Mehr, Aban, Azar, Dey, Bahman, Esfand, YouWon,
        TryHarderNextTime, YouWonCoin, YouWonScore, YouWonTicket, TryToWinNextTime, LeaderBoard, BattleBrains,
        DotsAndBoxes, TapFast, GhanGhan, Palette, Mensch, Connect4, WordEater, QuizWars,
        TheMessageCantBeMoreThan20Characters, ItsNotYourTurn, YouWillLoseIfYouLeave, ContinueTheGame,
        OkIWantToLeave, hintHeaderCoin, hintHeaderScore, hintHeaderTicket, Score, Level, SentFriendRequest,
        FriendRequestReceived, FriendsRelation, YouBlockedThisPerson, YouAreBlocked, ConfirmRemoveFriend,
        ConfirmBlockFriend, SomethingWrongHappened, changePasswordSuccefully, NO_CONNECTION_STILL_TRYING,
        ChangesWereSavedSuccessfully, AreYouSure, Yes, No, UserWasKicked, UserWasTurnedToGhost,
        WarningSuccessfullySent, EnteredGamertagIsTooShort, WriteYourGamertagInEnglishLetters,
        YouHaventEnteredTheSex, YouHaventEnteredTheAge, AgeMustBeBetween1And100, ComingSoon, UnBlockUser,
        AddFriend, RemoveFriend, BlockFriend, Warn, Kick, Mute, TryYourLuck, HintC4, HintQW, HintDB, HintMCH,
        HintTF, HintBW, Lumeno, Store, Profile, Friends, Female, Male, EnterYourAge, EnterYourGamerTag,
        EnterYourPassword, EnterYourPasswordAgain, ConfirmPassword, Save, EnterText, News, SupportTelegram,
        SupportEmail, AboutUs, noFriends, PleaseWait, Searching, Sounds, Language, Setting, GeneralSetting,
        Music, GameSound, PreparingGame, waitForOtherPlayers, textAboutUs, FA, EN, Players, Loading, Ok,
        LowCoins, HintTapFast, RechargeCoin, Minute, Second, TheNumberYouhaveEnteredIsInvalid, NewUser,
        IHaveAnAccount, Register, Login, WriteYourGamertagAndYourPasswordToLoginToYourAccount, Submit, Start,
        Quit, PowerUp, PURCHASE_CONFIRM, buyCups, ClaimPrize, ToClaimPrizeContactSupport,
        DialogChangeThePassword, Unsubscribe, PURCHASED_PREMIUM, Notifications, NotifyFriendOnline,
        NotifyFriendAccepted, NotifyNewFriendRequest, ResetApplication, ItsADraw, Winner, NoScoresYet,
        AppVersion, LinkInstagram, LinkTelegram, LinkWebsite, PlayAgain, PlayAgainChosen, Accept, Reject,
        ChatRoom, WriteYourMessage, ChatRoomEmpty };
};

} // namespace lumeno
