#pragma once
class ModuleRegistry;

// The ordered table of built-in module types; the start-up runs it once.
void RegisterBuiltInModules(ModuleRegistry& registry);
