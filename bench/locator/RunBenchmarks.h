#pragma once

// The locator benchmarks' run, shared by their mains, which set up and tear
// down what each program needs around it.

#include <benchmark/benchmark.h>

// Runs the benchmarks the command line picks; false, having said why, when
// it holds arguments the library does not know.
inline bool runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}
