#include <avr/io.h>
#include <avr/wdt.h>

#include "Hardware.h"

// A watchdog reset leaves the watchdog running at its shortest time, 16 ms,
// and the start-up code would not finish before it bit again. So it is turned
// off first thing, before the C++ start-up runs, and the reset flags cleared
// (the watchdog cannot be turned off while its flag stands).
extern "C" void keyerDisableWatchdog() __attribute__((naked, used, section(".init3")));
extern "C" void keyerDisableWatchdog()
{
    MCUSR = 0;
    wdt_disable();
}

namespace zpt {
namespace keyer {

// Four seconds: longer than the old Nano boot loader waits for an upload
// after a reset, since it leaves a running watchdog alone; the main loop
// comes round every quarter of a millisecond.
void watchdogBegin() { wdt_enable(WDTO_4S); }

void watchdogKick() { wdt_reset(); }

} // namespace keyer
} // namespace zpt
