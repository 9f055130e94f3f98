// Counts operator new on the audio kit's mixing thread: a program that links allocation_counter.cpp
// replaces the global operator new; while counting is on, every allocation made on a thread that
// marked itself as the mixing thread (from a DSP, which runs there) is counted.
#pragma once

namespace vorna::audio::test {

// Called on the mixing thread (from a DSP procedure).
void mark_mixing_thread();
void set_counting(bool on);
long mixing_allocations();

}  // namespace vorna::audio::test
