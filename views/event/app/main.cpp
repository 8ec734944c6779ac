/*
 * Defines the program's entry point, which creates and runs App.
 */
#include "views/event/app/EventViewApp.h"

wxIMPLEMENT_APP(qvx::app::eventview::App);
