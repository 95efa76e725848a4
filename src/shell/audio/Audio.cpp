/*
 * Plays and stops the shell's cues through one table of players indexed by slot, which Bind()
 * fills. Each named operation is a slot and a gate passed to play() or stop(), and the gate checks
 * the sound flag and the stored preferences at the moment of the call. Bind() also connects the
 * router's page signal to OnPageSelected(), which switches the music between pages. Until Bind()
 * has run the slots are null, and cue operations do nothing.
 */
#include "shell/audio/Audio.h"

#include "protocol/GameCatalogue.h"
#include "protocol/Service.h"
#include "startup/Config.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

namespace lumeno {

namespace {
using A = SharedResources::Audio;

std::array<CuePlayer *, A::SlotCount> g_players {};

const QString kSound = QStringLiteral("canPlaySound");
const QString kMusic = QStringLiteral("canPlayMusic");

bool pref(const QString &key)
{
    CuePreferences *preferences = Service<CuePreferences>::get();
    // Without an installed service both preferences read as false: gates that need one stay
    // closed, while Always and SoundFlag still work.
    return preferences && preferences->GetBoolPrefs(key);
}

// The gate a cue obeys before it plays or stops.
enum class Gate { Always, SoundFlag, Sound, SoundAndMusic, Music };

bool open(Gate gate)
{
    switch (gate) {
    case Gate::Always:
        return true;
    case Gate::SoundFlag:
        return SharedData::CanPlaySound;
    case Gate::Sound:
        return SharedData::CanPlaySound && pref(kSound);
    // Pairs the shared sound flag with the music preference, not the sound preference.
    case Gate::SoundAndMusic:
        return SharedData::CanPlaySound && pref(kMusic);
    case Gate::Music:
        return pref(kMusic);
    }
    return false;
}

void play(A::Slot slot, Gate gate)
{
    // A page catching up on a match it came back to applies what it missed in silence; its
    // music plays.
    const bool music = gate == Gate::Music || gate == Gate::SoundAndMusic;
    // Only plays are suppressed during the catch-up; stop() has no such check, so a cue can still
    // be ended.
    if (!music && MatchState::instance().catchingUp())
        return;
    if (CuePlayer *p = g_players[slot]; p && open(gate))
        p->play();
}

void stop(A::Slot slot, Gate gate)
{
    if (CuePlayer *p = g_players[slot]; p && open(gate))
        p->stop();
}
} // namespace

void A::Bind(const std::array<CuePlayer *, SlotCount> &players)
{
    g_players = players;
    // The static initializer runs once, so a second Bind() swaps the players without connecting
    // again; a second connection would run OnPageSelected() twice for each switch.
    static const bool following = [] {
        SharedResources *shell = SharedResources::instance();
        QObject::connect(shell, &SharedResources::pageSelected, shell, &A::OnPageSelected);
        return true;
    }();
    Q_UNUSED(following);
}

void A::OnPageSelected(const QString &from, const QString &to)
{
    // play() restarts a cue that is already playing, so without this check the menu music would
    // jump back to its beginning when the menu is entered.
    if (to == Config::PAGE_MAIN_MENU) {
        if (!IsMainMenuMusicPlaying())
            PlayBackGroundMainMenuMusic();
    } else if (to == Config::PAGE_MATCHMAKING) {
        // Matchmaking has no music of its own here; it only silences the menu's.
        PauseBackgroundMainMenuMusic();
    } else if (const GameInfo *game = GameCatalogue::byPage(to)) {
        PlayMusic(*game);
    }

    // Independent of the chain above, as one switch both enters and leaves a page. Going from
    // matchmaking to a game page starts that game's music and ends the winner and loser cues.
    if (from == Config::PAGE_MATCHMAKING) {
        stopWinnerSound();
        stopLoserSound();
    } else if (const GameInfo *game = GameCatalogue::byPage(from)) {
        StopMusic(*game);
    }
}

CuePlayer *A::player(Slot slot)
{
    return g_players[slot];
}

void A::PlayClickSound()
{
    // Ignores the stored sound preference; the shared flag alone decides.
    play(ClickSound, Gate::SoundFlag);
}
void A::PlayTabButtonSound()
{
    play(TabButtonSound, Gate::Sound);
}
void A::PlayJoinSound()
{
    play(JoinSound, Gate::Sound);
}
void A::PlayDbClick()
{
    play(DBSound, Gate::Sound);
}
void A::PlayEndLoadingSound()
{
    play(EndLoadingSound, Gate::Sound);
}
void A::PlayFillSquareDbSound()
{
    play(FillSquareDbSound, Gate::Sound);
}
void A::PlayCorrectOptionSound()
{
    play(CorrectOptionSound, Gate::Sound);
}
void A::PlayInCorrectOptionSound()
{
    play(InCorrectOptionSound, Gate::Sound);
}
void A::PlayDrowningSound()
{
    play(DrowningSound, Gate::Sound);
}
void A::PlayExplosionSound()
{
    play(explosionSound, Gate::Sound);
}
void A::PlayBombTimerSound()
{
    play(bombTimerSound, Gate::Sound);
}
void A::StopBombTimerSound()
{
    // Always, because the timer clip loops: if sound were switched off while it ran, a gated stop
    // would be skipped and it would go on.
    stop(bombTimerSound, Gate::Always);
}
void A::PlayWinnerSound()
{
    // With this gate the cue counts as music in play(), so it is also heard while a match is
    // catching up.
    play(WinnerSound, Gate::SoundAndMusic);
}
void A::stopWinnerSound()
{
    stop(WinnerSound, Gate::Always);
}
void A::PlayLoserSound()
{
    play(LoserSound, Gate::SoundAndMusic);
}
void A::stopLoserSound()
{
    stop(LoserSound, Gate::Always);
}
void A::PlayBackGroundMainMenuMusic()
{
    play(BackgroundMusic, Gate::Music);
}
void A::PauseBackgroundMainMenuMusic()
{
    // Despite the name, this is a stop: the next play starts the clip from its beginning.
    stop(BackgroundMusic, Gate::Music);
}
bool A::IsMainMenuMusicPlaying()
{
    return g_players[BackgroundMusic] && g_players[BackgroundMusic]->isPlaying();
}
void A::PlayBackGroundBb()
{
    play(BackgroundBB, Gate::Music);
}
void A::PlayBackGroundTf()
{
    play(BackgroundTF, Gate::Music);
}
void A::PlayBackGroundQw()
{
    play(BackgroundQW, Gate::Music);
}
void A::PlayBackGroundDb()
{
    play(BackgroundDB, Gate::Music);
}
void A::StopBackGroundBb()
{
    stop(BackgroundBB, Gate::Music);
}
void A::StopBackGroundTf()
{
    stop(BackgroundTF, Gate::Music);
}
void A::StopBackGroundQw()
{
    stop(BackgroundQW, Gate::Music);
}
void A::StopBackGroundDb()
{
    stop(BackgroundDB, Gate::Music);
}

std::optional<A::Slot> A::MusicSlotOf(const GameInfo &game)
{
    // Must come before MusicSlot(), which is meant only for games with music.
    if (!game.music)
        return std::nullopt;
    // GameMusic is 14, so the game with music index 0 gets slot 14 and the next one slot 15.
    return MusicSlot(game.key);
}

void A::PlayMusic(const GameInfo &game)
{
    if (const std::optional<Slot> slot = MusicSlotOf(game))
        play(*slot, Gate::Music);
}

void A::StopMusic(const GameInfo &game)
{
    if (const std::optional<Slot> slot = MusicSlotOf(game))
        stop(*slot, Gate::Music);
}

} // namespace lumeno
