#pragma once
// The eighteen cue slots of the shell and one operation per cue, gated by the sound and music
// settings. The players are made by the app (or a recording fake in tests) and outlive pages.
// The cues follow the router's page switches themselves: the music of the page entered starts,
// the sounds of the page left stop.

#include "shell/router/SharedResources.h"

#include <QString>

#include <array>
#include <optional>

namespace lumeno {

// The sound and music preferences the cues obey, read at every call: "canPlaySound",
// "canPlayMusic" (true only for 1). The app installs the stored preferences.
class CuePreferences
{
public:
    static constexpr const char *kServiceName = "CuePreferences";
    virtual ~CuePreferences() = default;
    virtual bool GetBoolPrefs(const QString &key) = 0;
};

// One sound player: a clip, looping or not, set up by whoever made it.
class CuePlayer
{
public:
    virtual ~CuePlayer() = default;
    virtual void play() = 0; // restarts a cue that is already playing
    virtual void stop() = 0; // the next play starts from the beginning
    virtual bool isPlaying() const = 0;
};

class SharedResources::Audio
{
public:
    enum Slot {
        ClickSound,
        JoinSound,
        WinnerSound,
        DBSound,
        BackgroundMusic,
        EndLoadingSound,
        TabButtonSound,
        FillSquareDbSound,
        CorrectOptionSound,
        InCorrectOptionSound,
        DrowningSound,
        explosionSound,
        bombTimerSound,
        BackgroundBB,
        BackgroundTF,
        BackgroundQW,
        BackgroundDB,
        LoserSound,
        SlotCount
    };

    // Assigns the players in slot order (player 0 to the click cue), and from then on follows
    // the router's page switches.
    static void Bind(const std::array<CuePlayer *, SlotCount> &players);
    static CuePlayer *player(Slot slot);

    // What a page switch does to the cues: the music of the page entered, then the sounds of
    // the page left.
    static void OnPageSelected(const QString &from, const QString &to);

    static void PlayClickSound();
    static void PlayTabButtonSound();
    static void PlayJoinSound();
    static void PlayDbClick();
    static void PlayEndLoadingSound();
    static void PlayFillSquareDbSound();
    static void PlayCorrectOptionSound();
    static void PlayInCorrectOptionSound();
    static void PlayDrowningSound();
    static void PlayExplosionSound();
    static void PlayBombTimerSound();
    static void StopBombTimerSound();
    static void PlayWinnerSound();
    static void stopWinnerSound();
    static void PlayLoserSound();
    static void stopLoserSound();
    static void PlayBackGroundMainMenuMusic();
    static void PauseBackgroundMainMenuMusic();
    static bool IsMainMenuMusicPlaying();
    static void PlayBackGroundBb();
    static void PlayBackGroundTf();
    static void PlayBackGroundQw();
    static void PlayBackGroundDb();
    static void StopBackGroundBb();
    static void StopBackGroundTf();
    static void StopBackGroundQw();
    static void StopBackGroundDb();

    // A game's page music by its slot name (the game catalogue's `music`, "BackgroundDB");
    // a name that is no slot does nothing.
    static void PlayMusic(const char *slotName);
    static void StopMusic(const char *slotName);
    static std::optional<Slot> SlotNamed(const char *slotName);
};

} // namespace lumeno
