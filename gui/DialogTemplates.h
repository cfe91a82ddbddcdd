#pragma once
// The program's dialog templates, written here: 197 "Assign Controller",
// 147 "Patch Copy" and 164 (the about box), with their control ids. GUI
// thread only.

inline constexpr unsigned kAssignControllerDialog = 197;
inline constexpr unsigned kPatchCopyDialog = 147;
inline constexpr unsigned kAboutDialog = 164;

// "Assign Controller".
inline constexpr int kIdControllerNumber = 1044;
inline constexpr int kIdNumberSpin = 1029;
inline constexpr int kIdControllerTypes = 1061;
inline constexpr int kIdSysexText = 1075;
inline constexpr int kIdControllerNames = 1076;
// "Patch Copy".
inline constexpr int kIdCopyButton = 1036;
inline constexpr int kIdFirstProgram = 1034;
inline constexpr int kIdLastProgram = 1035;
inline constexpr int kIdFirstSpin = 1029;
inline constexpr int kIdLastSpin = 1030;
// The about box.
inline constexpr int kIdAboutText = 1055;

// Registers the three templates (once).
void RegisterDialogTemplates();
