#pragma once
// Cue players over QtMultimedia: short effects through QSoundEffect, music through a looping
// QMediaPlayer. Without an audio output device (CI, offscreen runs) a player keeps its state
// but makes no sound and reports nothing.

#include "shell/audio/Audio.h"

#include <QObject>
#include <QUrl>

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QSoundEffect;

namespace lumeno {

class QtCuePlayer : public QObject, public CuePlayer
{
    Q_OBJECT
public:
    enum class Kind { Effect, Music };

    QtCuePlayer(Kind kind, const QUrl &clip, bool loop, float volume, QObject *parent = nullptr);
    ~QtCuePlayer() override;

    void play() override;
    void stop() override;
    bool isPlaying() const override;

    // Whether the machine has an audio output to play through.
    static bool HasAudioOutput();

private:
    void create();

    Kind m_kind;
    QUrl m_clip;
    bool m_loop;
    float m_volume;
    bool m_silent;
    bool m_playing = false; // what was asked last, for a silent player
    QSoundEffect *m_effect = nullptr;
    QMediaPlayer *m_music = nullptr;
    QAudioOutput *m_output = nullptr;
};

// One player a cue slot (the shell's cues, then the games' music), bound in slot order, with
// the preference reader of the account. Called once at start.
class AudioSetup
{
public:
    static void install(QObject *owner);
    // Clip of a slot in the resources (qrc:/lumeno/sounds/<name>.wav).
    static QUrl ClipFor(SharedResources::Audio::Slot slot);
    static bool Loops(SharedResources::Audio::Slot slot);
};

} // namespace lumeno
