#pragma once

// Registers one benchmark per registered module type (after the start-up,
// which fills the registry).
void RegisterModuleBenchmarks();
