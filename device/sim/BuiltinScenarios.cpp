#include "device/sim/Scenario.h"

namespace qvx::device::sim {

namespace {

// A Modbus RTU master on input A and its slaves answering on input B, 19200 8E1,
// with the handshake lines toggling around each frame, now and then a parity
// error, an exception answer and a break.
const char kDemo[] = R"(# Built-in demo: Modbus RTU at 19200 8E1
clock realtime
device "QVX-RS232-PLUS" QVX00001 loaded
line A 19200 8E1
line B 19200 8E1
valid 0F
lines 05
wait 5ms
repeat forever
  # read holding registers 0..9 of slave 1
  lines 07
  send A 01 03 00 00 00 0A C5 CD
  lines 05
  wait 4ms
  lines 0D
  send B 01 03 14 00 E6 01 2C 00 00 03 E8 00 19 00 01 27 10 00 00 00 7B 01 C8 26 CA
  lines 05
  wait 40ms
  # write register 1 of slave 1; the echo has a parity error
  lines 07
  send A 01 06 00 01 00 03 98 0B
  lines 05
  wait 4ms
  lines 0D
  send B 01 06 00 01 parity:00 03 98 0B
  lines 05
  wait 40ms
  # read input registers of slave 2: an exception answer
  lines 07
  send A 02 04 00 10 00 02 70 3D
  lines 05
  wait 4ms
  lines 0D
  send B 02 84 02 32 C1
  lines 05
  wait 40ms
  # a line break on the master's side, then quiet
  send A break
  wait 100ms
end
)";

// Both inputs flooded back to back at 20 Mbit/s, 8N1, for throughput measurements.
const char kStress[] = R"(# Built-in stress: two inputs at 20 Mbit/s
clock realtime
buffer 8388608
device "QVX-RS232-PLUS" QVX00001 loaded
line A 20000000 8N1
line B 20000000 8N1
valid 0F
lines 05
flood AB forever
)";

} // namespace

std::string BuiltinScenarioText(const std::string& name)
{
    if (name == "demo")
        return kDemo;
    if (name == "stress")
        return kStress;
    return {};
}

} // namespace qvx::device::sim
