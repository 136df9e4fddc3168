#pragma once

// The voice that reads an item aloud in Listen, on the engine's scale where
// 0.5 (rate) and 1.0 (pitch) are normal: a little slower than normal speech,
// at normal pitch.
namespace ListeningVoice {

constexpr double volume = 1.0;
constexpr double speechRate = 0.4;
constexpr double pitch = 1.0;

} // namespace ListeningVoice
