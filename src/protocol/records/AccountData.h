/*
 * Holds an account and lists its members for the JSON reader and writer through lumenoFields(). An
 * account can hold a Friend, which is itself an AccountData, so accounts can nest. To break that
 * cycle, the special members are only declared here and defined in the .cpp.
 */
#pragma once
// A player's account as the server describes it; also carries sign-in data and the stored credential.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/Customization.h"
#include "protocol/records/GameCustomization.h"

namespace lumeno {

struct Friend;

struct AccountData
{
    AccountData();
    AccountData(const AccountData &);
    AccountData(AccountData &&) noexcept;
    AccountData &operator=(const AccountData &);
    AccountData &operator=(AccountData &&) noexcept;
    ~AccountData();

    int id = 0;
    int position = 0;
    QString gamerTag;
    QString title;
    QString password;
    QString credential;
    // Needs 64 bits: 5000000000 would overflow an int, which stops at 2147483647.
    qint64 phoneNumber = 0;
    QString name;
    QString email;
    int score = 0;
    int level = 0;
    int nextLevelScore = 0;
    int currentLevelScore = 0;
    int coins = 0;
    int tickets = 0;
    QString bio;
    int onlineStatus = 0;
    QString activity;
    Box<Friend> friendship;
    // Nullopt means the set is absent, while an empty set is present but holds no names.
    StringSetField permissions;
    Box<Customization> customizations;
    Box<GameCustomization> gameCustomizations;
    int lastTicketChargeAmount = 0;
    int lastCoinChargeAmount = 0;
    int lastCoinSpentAmount = 0;

    // A member left out here is missing from lumenoFields(), and renaming one changes its JSON
    // key.
    LUMENO_RECORD(AccountData, id, position, gamerTag, title, password, credential, phoneNumber, name, email, score, level, nextLevelScore, currentLevelScore, coins, tickets, bio, onlineStatus, activity, friendship, permissions, customizations, gameCustomizations, lastTicketChargeAmount, lastCoinChargeAmount, lastCoinSpentAmount)
};

} // namespace lumeno
