/*
 * Supplies the program's entry point, which creates and runs LedTesterApp.
 */
#include "ledtest/LedTesterApp.h"

wxIMPLEMENT_APP(qvx::ledtest::LedTesterApp);
