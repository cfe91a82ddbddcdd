#pragma once
// Whether the host renders offline (its process level): then the file
// modules may wait for their file worker on the audio thread, since no
// listener hears the wait and losing or skipping samples would be the only
// fault. Audio thread; no allocation.
class ug_base;

bool HostRendersOffline(const ug_base& module) noexcept;

// How long an offline wait for the worker may last before the module gives
// up (a worker that cannot read or write at all).
inline constexpr double kOfflineWaitSeconds = 10.0;
