#pragma once
// Where credential-form requests get their envelope: the stored credential with its standard
// fields refreshed, or a newly constructed envelope when none is stored. The credential store
// of the start-up layer installs the loader; the network layer only calls it, on the thread that
// builds the request.

#include "protocol/DataClass.h"

#include <functional>

namespace lumeno {

class CredentialSource
{
public:
    // The installed loader's envelope, or a newly constructed one when nothing is installed.
    static DataClass Load();
    static void install(std::function<DataClass()> loader);
};

} // namespace lumeno
