#pragma once
// Binds a module library's drawing table (vn_sdk/GdiTable.h) to the
// engine's drawing functions. Called right after a library is loaded and
// before any other call into it; a library without the table is left alone
// (it draws nothing).
#include "platform/win/DynamicLibrary.h"
#include "vn_sdk/GdiTable.h"

// Every entry bound to the engine's function.
vn::sdk::GdiTable EngineDrawingCalls() noexcept;

// Fills the entries the library's table has room for (its size field).
void BindDrawingCalls(vn::win::DynamicLibrary& library) noexcept;
