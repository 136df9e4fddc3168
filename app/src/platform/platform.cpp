#include "platform.h"

#include "desktop.url.opener.h"
#include "qt.audio.recorder.h"

void registerPlatformServices()
{
    gi.registerSingleton<AudioRecorder>(std::make_unique<QtAudioRecorder>());
    gi.registerSingleton<UrlOpener>(std::make_unique<DesktopUrlOpener>());
}
