#pragma once
// A link opener for tests: keeps every link it was asked to open, opens nothing.

#include "platform/LinkOpener.h"

#include <QStringList>

namespace lumeno::platform {

class RecordingLinkOpener : public LinkOpener
{
public:
    bool open(const QString &url) override
    {
        opened.append(url);
        return answer;
    }

    QStringList opened;
    bool answer = true;
};

} // namespace lumeno::platform
