#pragma once

#include <string>

// Scenario texts of the simulated analyzer shared by the end-to-end tests.
namespace scenarios {

// A short Modbus exchange at 19200 8E1 on a virtual clock, then silence.
inline const std::string kScripted = R"(clock virtual
device "QVX-RS232" QVX00007 loaded
line A 19200 8E1
line B 19200 8E1
valid 0F
lines 05
wait 1ms
send A 01 03 00 00 00 0A C5 CD
wait 5ms
send B 01 03 04 00 2A 00 2B 5A 7F
wait 5ms
send A 11 22 33
)";

// The data bytes of kScripted, with their inputs (0 A, 1 B).
struct Byte {
    int input;
    int value;
};
inline const Byte kScriptedBytes[] = {
    {0, 0x01}, {0, 0x03}, {0, 0x00}, {0, 0x00}, {0, 0x00}, {0, 0x0A}, {0, 0xC5}, {0, 0xCD}, {1, 0x01}, {1, 0x03},
    {1, 0x04}, {1, 0x00}, {1, 0x2A}, {1, 0x00}, {1, 0x2B}, {1, 0x5A}, {1, 0x7F}, {0, 0x11}, {0, 0x22}, {0, 0x33},
};

// Endless traffic in real time: the recording only ends when it is stopped.
inline const std::string kEndless = R"(clock realtime
device "QVX-RS232" QVX00007 loaded
line A 19200 8E1
line B 19200 8E1
valid 0F
lines 05
repeat forever
  send A 01 03 00 00 00 0A C5 CD
  wait 2ms
  send B 01 03 04 00 2A 00 2B 5A 7F
  wait 2ms
end
)";

inline std::string Devices(int count)
{
    std::string text = "clock virtual\n";
    const char* models[] = {"QVX-RS232", "QVX-RS485-PLUS", "QVX-B"};
    for (int i = 0; i < count; ++i) {
        text += std::string("device \"") + models[i % 3] + "\" QVX0000" + std::to_string(i + 1) + " loaded\n";
    }
    return text;
}

} // namespace scenarios
