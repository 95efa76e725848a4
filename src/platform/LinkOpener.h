#pragma once
// Opens a link with the system: a web page in the browser, the market's page of the app, a mail
// composer. Pages call instance(); tests install a recording opener in its place.

#include <QString>

namespace lumeno::platform {

class LinkOpener
{
public:
    virtual ~LinkOpener() = default;
    // False when the system found nothing to open the link with.
    virtual bool open(const QString &url) = 0;

    // The installed opener, or the desktop one.
    static LinkOpener &instance();
    // Installs an opener (not owned); nullptr puts the desktop one back.
    static void install(LinkOpener *opener);
};

} // namespace lumeno::platform
