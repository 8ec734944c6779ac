/*
 * Defines the program's entry point, which creates and runs SwitchApp.
 */
#include "switch/gui/SwitchApp.h"

wxIMPLEMENT_APP(qvx::app::sw::SwitchApp);
