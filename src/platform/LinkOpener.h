#pragma once
// Opens a link with the system: a web page in the browser, the market's page of the app, a mail
// composer. Pages reach it as Service<platform::LinkOpener> (the app installs the desktop one);
// tests install a recording opener in its place.

#include <QString>

namespace lumeno::platform {

class LinkOpener
{
public:
    static constexpr const char *kServiceName = "LinkOpener";
    virtual ~LinkOpener() = default;
    // False when the system found nothing to open the link with.
    virtual bool open(const QString &url) = 0;
};

} // namespace lumeno::platform
