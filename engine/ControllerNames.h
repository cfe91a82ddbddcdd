#pragma once
#include <array>
#include <string>

#include "platform/text/CString.h"

inline constexpr int kControllerCount = 128;

// Fills the process-wide list of MIDI controller names once; later calls do
// nothing. Any thread; concurrent first calls are safe.
void InitControllerNames();

// The name of controller 0..127 ("64 - Hold Pedal"); empty text outside that
// range. Fills the list on first use.
const CString& GetControllerName(int controller);

// The whole list, filled on first use.
const std::array<CString, kControllerCount>& ControllerNames();

// The enumeration list of a controller-number pin: "<none>=-1", then each
// controller's name with its number.
std::u16string ControllerEnumList();
