/*
 * Fills the service registry: shared facilities go in as one instance under their interface type,
 * and those owned by a single user go in as factories.
 */
#include "platform.h"

#include "desktop.url.opener.h"
#include "portal.appearance.h"
#include "platform.factory.h"
#include "pocketsphinx.recognizer.h"
#include "qt.audio.player.h"
#include "qt.audio.recorder.h"
#include "qt.text.to.speech.h"
#include "systemd.reminder.timer.h"

void registerPlatformServices()
{
    gi.registerSingleton<AudioRecorder>(std::make_unique<QtAudioRecorder>());
    gi.registerSingleton<UrlOpener>(std::make_unique<DesktopUrlOpener>());
    // Each call of the maker gives its caller a new player.
    gi.registerSingleton(
        std::make_unique<PlatformFactory<AudioPlayer>>([] { return std::make_unique<QtAudioPlayer>(); }));
    gi.registerSingleton(
        std::make_unique<PlatformFactory<TextToSpeech>>([] { return std::make_unique<QtTextToSpeech>(); }));
    // Constructing it starts the decoder's thread, but the model waits for initialize().
    gi.registerSingleton<SpeechRecognizer>(std::make_unique<PocketSphinxRecognizer>());
    gi.registerSingleton<SystemAppearance>(std::make_unique<PortalAppearance>());
    gi.registerSingleton<ReminderTimer>(std::make_unique<SystemdReminderTimer>());
}
