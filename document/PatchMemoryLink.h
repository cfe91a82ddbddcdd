#pragma once
// Where a document pin asks its container's patch manager to tie it to
// patch memory (CPatchManager::CreateControlMapper). One place, so that the
// control mappers can be switched on when they exist.
class CPatchManager;
class IPlug;

void TiePinToPatchMemory(CPatchManager* manager, IPlug* pin);
