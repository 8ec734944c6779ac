/*
 * Defines the program's main(), through which wxWidgets creates and runs the SignalApp.
 */
#include "views/signal/gui/SignalApp.h"

wxIMPLEMENT_APP(qvx::app::signal::SignalApp);
