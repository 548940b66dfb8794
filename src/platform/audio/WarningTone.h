// The desktop's warning sound where the platform gives none (Qt's Wayland plugin beeps
// nothing): a short tone on the sound server, played on a thread of its own.
#pragma once

// Starts the tone and returns at once. A tone still sounding is not doubled; without a sound
// server nothing is heard.
void PlayWarningTone();
// Waits until a tone started is over (for tests and the end of the process).
void WaitForWarningTone();
