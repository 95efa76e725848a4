/*
 * Defines AccountData's special members where Friend is complete; the header can only
 * forward-declare it, since Friend derives from AccountData.
 */
#include "protocol/records/AccountData.h"

#include "protocol/records/Friend.h"

namespace lumeno {

AccountData::AccountData() = default;
AccountData::AccountData(const AccountData &) = default;
AccountData::AccountData(AccountData &&) noexcept = default;
AccountData &AccountData::operator=(const AccountData &) = default;
AccountData &AccountData::operator=(AccountData &&) noexcept = default;
AccountData::~AccountData() = default;

} // namespace lumeno
