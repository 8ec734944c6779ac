#pragma once

#include <wx/bitmap.h>

namespace qvx::app::settings {

// The wiring page's pictures, drawn with a transparent ground. Codes 0 2-Wire
// Tap, 1 2-Wire Seg, 2 4-Wire Tap, 3 4-Wire Seg; any other code gives a null
// bitmap. The two RS-485 sets differ in the analyzer's terminal names.
wxBitmap GetWiringPictureRS485(int code);
wxBitmap GetWiringPictureRS485Plus(int code);
// Two SSI buses A and B, master and sensor each, on the four channels.
wxBitmap GetSsiWiringPicture();
// RS-232 PLUS: 0 the two 9-pin ports between a DTE and a DCE, 1 two SSI buses
// on RTS/TXD and CTS/RXD.
wxBitmap GetWiringPictureRS232Plus(int index);

// What a page picture provider gives for a wiring code.
using WiringPictureProvider = wxBitmap (*)(int code);

} // namespace qvx::app::settings
