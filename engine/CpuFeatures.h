#pragma once

// True when the processor has SSE (CPUID leaf 1, EDX bit 25). Any thread.
bool CpuHasSse() noexcept;
