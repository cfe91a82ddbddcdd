#pragma once

// The process-wide set-up every entry point runs before anything else: the
// serial classes of the archive, the default document classes of type
// records, and the built-in module table, in that order. Runs once; any
// thread, concurrent first calls are safe.
void StartUpGlobals();
