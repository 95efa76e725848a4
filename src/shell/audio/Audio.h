#pragma once
// The shell's cue slots, a music slot for each game with music, and one operation per cue,
// gated by the sound and music settings. The players are made by the app (or a recording fake
// in tests) and outlive pages.
// The cues follow the router's page switches themselves: the music of the page entered starts,
// the sounds of the page left stop.

#include "protocol/GameCatalogue.h"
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
    // The shell's own cues, then one music slot for each game whose catalogue row has music
    // (in row order): a new game brings its music slot with its row.
    enum Slot : int {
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
        LoserSound,
        GameMusic, // the first game's music slot
    };
    static constexpr int SlotCount = GameMusic + GameCatalogue::musicCount();

    // The music slot of a game's row, for a game that has music.
    static constexpr Slot MusicSlot(std::string_view gameKey)
    {
        return static_cast<Slot>(GameMusic + GameCatalogue::musicIndexOf(gameKey));
    }
    static constexpr Slot BackgroundBB
        = Slot(GameMusic + GameCatalogue::musicIndexOf(WireNames::GAME_NAME_BATTLE_BRAINS));
    static constexpr Slot BackgroundTF
        = Slot(GameMusic + GameCatalogue::musicIndexOf(WireNames::GAME_NAME_TAP_FAST));
    static constexpr Slot BackgroundQW
        = Slot(GameMusic + GameCatalogue::musicIndexOf(WireNames::GAME_NAME_QUIZWARS));
    static constexpr Slot BackgroundDB
        = Slot(GameMusic + GameCatalogue::musicIndexOf(WireNames::GAME_NAME_DOTS_AND_BOXES));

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

    // A game's page music, by its catalogue row; a game without music has none to play.
    static void PlayMusic(const GameInfo &game);
    static void StopMusic(const GameInfo &game);
    static std::optional<Slot> MusicSlotOf(const GameInfo &game);
};

// The named music slots are games with music.
static_assert(SharedResources::Audio::BackgroundBB >= SharedResources::Audio::GameMusic
    && SharedResources::Audio::BackgroundTF >= SharedResources::Audio::GameMusic
    && SharedResources::Audio::BackgroundQW >= SharedResources::Audio::GameMusic
    && SharedResources::Audio::BackgroundDB >= SharedResources::Audio::GameMusic);

} // namespace lumeno
