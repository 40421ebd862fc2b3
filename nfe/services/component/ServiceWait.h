#pragma once

#include <functional>

namespace qv::nfe {

// The waits of the invoice services (the receipt polling, the fiscal
// integrator's answer folder) go through one replaceable sleep, so that
// tests that pin the program clock can move it instead of waiting.
namespace ServiceWait {

using SleepFunction = std::function<void(int milliseconds)>;

// Blocks the calling thread for the time, through the installed sleep.
void Sleep(int milliseconds);
// Installs a sleep; an empty function goes back to the thread's own sleep.
void SetSleep(SleepFunction sleep);

} // namespace ServiceWait

} // namespace qv::nfe
