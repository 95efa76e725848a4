/*
 * Describes one store product with its price, contents and flags.
 */
#pragma once
// A store product.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct Product
{
    int id = 0;
    QString name;
    int tier = 0;
    int coins = 0;
    // A float holds about seven digits: 16777217 is stored as 16777216. marketPrice is separate
    // text, not computed here.
    float price = 0.0f;
    QString sku;
    QString marketPrice;
    int discount = 0;
    QString category;
    int ticket = 0;
    bool consumable = false;
    bool isActive = false;

    LUMENO_RECORD(Product, id, name, tier, coins, price, sku, marketPrice, discount, category, ticket, consumable, isActive)
};

} // namespace lumeno
