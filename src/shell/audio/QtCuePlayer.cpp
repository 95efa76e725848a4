/*
 * Implements the cue players on QtMultimedia and builds the full set, one for each slot.
 * AudioSetup::install() looks up each slot's clip, creates a player of the fitting kind and hands
 * the array to Audio::Bind(). A player makes its Qt backend on the first play(), not in its
 * constructor, and keeps it for later plays. Beside the backend it remembers whether it was last
 * asked to play, which lets isPlaying() answer for a looping cue even without a device.
 */
#include "shell/audio/QtCuePlayer.h"

#include "protocol/GameCatalogue.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>

namespace lumeno {

namespace {
using A = SharedResources::Audio;

struct Clip
{
    const char *file;
    bool loop;
    float volume;
};
// The shell's own cues, one entry per slot up to the games' music, in slot order.
constexpr Clip kClips[A::GameMusic] = {
    { "click", false, 0.7f }, // ClickSound
    { "join", false, 0.8f }, // JoinSound
    { "winner", false, 0.9f }, // WinnerSound
    { "line", false, 0.7f }, // DBSound
    { "music_menu", true, 0.45f }, // BackgroundMusic
    { "end_loading", false, 0.8f }, // EndLoadingSound
    { "tab", false, 0.6f }, // TabButtonSound
    { "fill_square", false, 0.8f }, // FillSquareDbSound
    { "correct", false, 0.8f }, // CorrectOptionSound
    { "incorrect", false, 0.8f }, // InCorrectOptionSound
    { "drowning", false, 0.8f }, // DrowningSound
    { "explosion", false, 0.9f }, // explosionSound
    { "bomb_timer", true, 0.7f }, // bombTimerSound
    { "loser", false, 0.9f }, // LoserSound
};
// A game's page music: its row's clip, looping.
constexpr float kGameMusicVolume = 0.45f;

// The clip of a slot: the shell's own, or the music of the game whose slot it is.
Clip clipOf(A::Slot slot)
{
    // Slots from GameMusic on lie past the end of the table, so they are looked up in the
    // catalogue.
    if (slot < A::GameMusic)
        return kClips[slot];
    for (const GameInfo &game : GameCatalogue::all())
        if (game.music && A::MusicSlot(game.key) == slot)
            return { game.music, true, kGameMusicVolume };
    // Reached when no game owns the slot: an empty name at zero volume.
    return { "", false, 0.0f };
}
} // namespace

bool QtCuePlayer::HasAudioOutput()
{
    // Only the variable's presence counts, not its value.
    if (qEnvironmentVariableIsSet("LUMENO_NO_AUDIO"))
        return false;
    return !QMediaDevices::defaultAudioOutput().isNull();
}

QtCuePlayer::QtCuePlayer(Kind kind, const QUrl &clip, bool loop, float volume, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_clip(clip)
    , m_loop(loop)
    , m_volume(volume)
    , m_silent(!HasAudioOutput())
{
}

QtCuePlayer::~QtCuePlayer() = default;

void QtCuePlayer::create()
{
    // Silence is decided once, at construction, so a device plugged in later does not wake this
    // player. An existing backend is reused.
    if (m_silent || m_effect || m_music)
        return;
    if (m_kind == Kind::Effect) {
        m_effect = new QSoundEffect(this);
        m_effect->setSource(m_clip);
        m_effect->setLoopCount(m_loop ? QSoundEffect::Infinite : 1);
        m_effect->setVolume(m_volume);
    } else {
        m_output = new QAudioOutput(this);
        m_output->setVolume(m_volume);
        m_music = new QMediaPlayer(this);
        m_music->setAudioOutput(m_output);
        m_music->setSource(m_clip);
        m_music->setLoops(m_loop ? QMediaPlayer::Infinite : 1);
        // A clip that cannot be played leaves the player silent instead of failing loudly.
        connect(m_music, &QMediaPlayer::errorOccurred, this, [this] { m_playing = false; });
    }
}

void QtCuePlayer::play()
{
    // Set before create(), so that an error raised while the source is being set can still clear
    // it.
    m_playing = true;
    create();
    if (m_effect) {
        m_effect->stop();
        m_effect->play();
    } else if (m_music) {
        // play() on a running QMediaPlayer would simply continue; stopping first rewinds it.
        m_music->stop();
        m_music->play();
    }
}

void QtCuePlayer::stop()
{
    m_playing = false;
    if (m_effect)
        m_effect->stop();
    if (m_music)
        m_music->stop();
}

bool QtCuePlayer::isPlaying() const
{
    // A loop counts as playing from the request on, even if the backend has not started yet, so a
    // caller that checks first does not restart it. A one-shot reports the backend's real state,
    // since m_playing stays true after it ends.
    if (m_effect)
        return m_effect->isPlaying() || (m_playing && m_loop);
    if (m_music)
        return m_music->playbackState() == QMediaPlayer::PlayingState || (m_playing && m_loop);
    // With no backend the end of a one-shot cannot be observed, so only a loop reports playing.
    return m_playing && m_loop;
}

QUrl AudioSetup::ClipFor(A::Slot slot)
{
    return QUrl(QStringLiteral("qrc:/lumeno/sounds/%1.wav").arg(QLatin1String(clipOf(slot).file)));
}

bool AudioSetup::Loops(A::Slot slot)
{
    return clipOf(slot).loop;
}

void AudioSetup::install(QObject *owner)
{
    std::array<CuePlayer *, A::SlotCount> players {};
    for (int i = 0; i < A::SlotCount; ++i) {
        const auto slot = static_cast<A::Slot>(i);
        const Clip clip = clipOf(slot);
        // The file name prefix picks the backend: "music_menu" gets QMediaPlayer, "bomb_timer"
        // gets QSoundEffect although it loops too.
        const bool music = QLatin1String(clip.file).startsWith(QLatin1String("music_"));
        players[i] = new QtCuePlayer(music ? QtCuePlayer::Kind::Music : QtCuePlayer::Kind::Effect,
            ClipFor(slot), clip.loop, clip.volume, owner);
    }
    // Bind() stores bare pointers while `owner` owns the players, so `owner` must live as long as
    // cues are used.
    A::Bind(players);
}

} // namespace lumeno
