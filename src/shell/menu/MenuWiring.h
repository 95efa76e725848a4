#pragma once
// Makes the cue players of the run, one a slot (owned by `owner`). The app calls install() once,
// after the application object exists and before the first page.
//
// Two environment variables help to look at pages without a server (screenshots):
//   LUMENO_FIRST_PAGE=main_menu  selects that page shortly after start
//   LUMENO_LANGUAGE=FA           starts in that language

class QObject;

namespace lumeno {

class MenuWiring
{
public:
    static void install(QObject *owner);
};

} // namespace lumeno
