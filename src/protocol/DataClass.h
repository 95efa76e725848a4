/*
 * Holds one wide record that carries any kind of message, so a given message uses only some of its
 * fields and the rest keep their initial values. Plain numbers start at zero, and the constructor
 * then fills the account, apiVersion and the application fields. SetData later overwrites the ids
 * and the application fields but leaves the payload alone. Both share applyStandardFields, which
 * takes its values from an EnvelopeDefaults snapshot.
 */
#pragma once
// The message envelope of every request, reply and lobby message.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/AccountData.h"
#include "protocol/records/AdData.h"
#include "protocol/records/Asset.h"
#include "protocol/records/ClientClass.h"
#include "protocol/records/CoinChargeSettings.h"
#include "protocol/records/FileClass.h"
#include "protocol/records/Friend.h"
#include "protocol/records/GameSettings.h"
#include "protocol/records/League.h"
#include "protocol/records/Lottery.h"
#include "protocol/records/MessageClass.h"
#include "protocol/records/Product.h"
#include "protocol/records/ProfileData.h"
#include "protocol/records/ReportClass.h"
#include "protocol/records/Toast.h"
#include "protocol/records/UpdateInfoClass.h"

namespace lumeno {

// A forward declaration is enough here because the defaults are only passed by reference.
struct EnvelopeDefaults;

struct DataClass
{
    // Starts with the construction defaults: apiVersion 1, an account holding the signed-in
    // id, and the language, application name, market, version, country and platform.
    DataClass();

    // Refreshes the standard fields of an envelope read from the credential store.
    void SetData();

    Box<AccountData> player;
    int playerTeam = 0;
    int joinedPos = 0;
    int position = 0;
    List<int> teamA;
    List<int> teamB;
    int gameRequest = 0;
    int request = 0;
    int response = 0;
    int subRequest = 0;
    int lowerSubRequest = 0;
    QString message;
    Box<MessageClass> newMessage;
    Box<Product> product;
    List<Product> products;
    int state = 0;
    Box<ReportClass> report;
    Box<ClientClass> client;
    Box<UpdateInfoClass> updateInfo;
    Box<GameSettings> gameSettings;
    Box<AccountData> account;
    List<Lottery> lotteries;
    Box<ProfileData> profile;
    IntMap onlinePlayers;
    int entryFee = 0;
    Box<League> league;
    Box<Lottery> lottery;
    List<AccountData> topPlayers;
    Box<Asset> asset;
    List<Asset> assets;
    Box<AdData> ad;
    // The underscore is needed because friend is a C++ keyword.
    Box<Friend> friend_;
    List<Friend> friends;
    List<MessageClass> messageClasses;
    // Stays 0 after construction; SetData writes the stored user id here and into account.
    int userID = 0;
    QString appName;
    QString gameName;
    float appVersion = 0.0f;
    QString platform;
    QString firebaseID;
    QString language;
    QString market;
    QString country;
    // The constructor turns this 0 into 1, and SetData does not touch it.
    int apiVersion = 0;
    Box<Toast> toast;
    int loadingPercent = 0;
    Box<FileClass> file;
    Box<CoinChargeSettings> coinChargeSettings;

    // The list names every field above in declaration order, so a field that is added, renamed or
    // removed has to be changed here too.
    LUMENO_RECORD(DataClass, player, playerTeam, joinedPos, position, teamA, teamB, gameRequest, request,
                  response, subRequest, lowerSubRequest, message, newMessage, product, products, state,
                  report, client, updateInfo, gameSettings, account, lotteries, profile, onlinePlayers,
                  entryFee, league, lottery, topPlayers, asset, assets, ad, friend_, friends,
                  messageClasses, userID, appName, gameName, appVersion, platform, firebaseID, language,
                  market, country, apiVersion, toast, loadingPercent, file, coinChargeSettings)

private:
    // Leaves userID, account and apiVersion alone, since its two callers treat those differently.
    void applyStandardFields(const EnvelopeDefaults &defaults);
};

} // namespace lumeno
