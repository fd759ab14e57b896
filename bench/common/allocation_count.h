#pragma once
// Every allocation of the program is counted, so that a benchmark can show a path allocates
// nothing. A program that includes this lists common/allocation_count.cpp among its sources; it
// replaces the global operator new.

// Allocations made so far, by any thread.
long long AllocationCount();
