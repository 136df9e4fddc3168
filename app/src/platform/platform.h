#pragma once

// Registers the platform facilities (AudioRecorder, UrlOpener,
// SpeechRecognizer, SystemAppearance, ReminderTimer, and the makers of
// AudioPlayer and TextToSpeech) with their Qt implementations. Once per run,
// before any screen takes them; tests
// register doubles instead.
void registerPlatformServices();
