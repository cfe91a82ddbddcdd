// The benchmark executable's main: the process-wide start-up first.
#include <benchmark/benchmark.h>

#include "benchmarks/ModuleBenchmarks.h"
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    StartUpGlobals();
    RegisterModuleBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
