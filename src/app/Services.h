#pragma once
// Installs every engine service the game runs on (physics, particles, tweens,
// audio, rendering and pointer routing). Hosts, tests and benchmarks share it.
void InstallGameServices(bool silentAudio);
